' The component's answers as a VBScript macro receives them, one file per
' case of script_host_cases.txt, for script_host_test.sh to compare with the
' answers of the Linux `orzu` command.
'
'   cscript answers.vbs CASES OUTPUT_DIRECTORY
'
' CASES is the case table in UTF-16 (Wine's VBScript reads scripts in the
' ANSI code page and has no ChrW, so the query texts come from there). Each
' answer is written to OUTPUT_DIRECTORY\NAME.txt in UTF-16. The script ends
' with status FINISHED after the last call: Wine's cscript ends with 0 also
' when a script stops on an error.
Option Explicit
Const FINISHED = 10

Dim fso, queries, outputDirectory
Set fso = CreateObject("Scripting.FileSystemObject")
Set queries = ReadQueries(WScript.Arguments(0))
outputDirectory = WScript.Arguments(1)

' Case name -> the last field of its line.
Function ReadQueries(path)
  Dim table, stream, line, fields
  Set table = CreateObject("Scripting.Dictionary")
  Set stream = fso.OpenTextFile(path, 1, False, -1)
  Do While Not stream.AtEndOfStream
    line = stream.ReadLine
    If Len(line) > 0 And Left(line, 1) <> "#" Then
      fields = Split(line, vbTab)
      table.Add fields(0), fields(UBound(fields))
    End If
  Loop
  stream.Close
  Set ReadQueries = table
End Function

Function QueryOf(name)
  QueryOf = queries(name)
End Function

Sub Answer(name, text)
  Dim stream
  Set stream = fso.CreateTextFile(outputDirectory & "\" & name & ".txt", True, True)
  stream.Write text
  stream.Close
End Sub

Dim orzu, independent
Set orzu = CreateObject("Velmora.ORZU.1")
Set independent = CreateObject("Velmora.ORZU")

Answer "plain", orzu.search(QueryOf("plain"))
Answer "independent-progid", independent.search(QueryOf("independent-progid"))

' Arguments left out arrive as VT_ERROR.
Answer "omitted-options", orzu.search(QueryOf("omitted-options"), , , , , True)

' Variables arrive by reference (VT_BYREF | VT_VARIANT).
Dim word, source, order
word = QueryOf("variables")
source = 0
order = "dictionary"
Answer "variables", orzu.search(word, source, order)

' Small literals arrive as VT_I2.
Answer "small-integers", orzu.search(QueryOf("small-integers"), 1, , , , , , , , True, , , , , 20, , , , 1)

Answer "booleans-and-words", orzu.search(QueryOf("booleans-and-words"), 0, "dictionary", "original", "all", _
    False, False, 0, "ro", False, False, False, False, False, 140, "comma", "shortname", "expanded", 0)
Answer "definitions", orzu.search(QueryOf("definitions"), , , , , , True)

' A number where the text goes is converted to its digits.
Answer "number-as-text", orzu.search(12345)
Answer "not-found", orzu.search(QueryOf("not-found"))
Answer "no-text", orzu.search()

Answer "dictionaries", orzu.get_dictionaries()
' Without parentheses the host asks for a property get as well.
Answer "dictionaries-property", orzu.get_dictionaries
Answer "dictionaries-plain-comma", orzu.get_dictionaries("en", "comma")

WScript.Quit FINISHED
