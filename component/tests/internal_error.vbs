' An internal failure inside the component, as a VBScript macro sees it:
' Err.Number &H80004005 with the component's fixed description and source.
'
'   cscript internal_error.vbs
'
' Run with VELMORAORZU_DB_PATH naming an SQLite file without tables, so that
' the first statement of either member fails to compile. Ends with status
' FINISHED when both members reported the error as expected (Wine's cscript
' ends with 0 also when a script stops on an error).
Option Explicit
Const FINISHED = 10

Dim orzu, answer, failures
Dim listNumber, listDescription, listSource
Dim searchNumber, searchDescription, searchSource
Set orzu = CreateObject("Velmora.ORZU")

On Error Resume Next
answer = orzu.get_dictionaries()
listNumber = Err.Number : listDescription = Err.Description : listSource = Err.Source
Err.Clear
answer = orzu.search("casa")
searchNumber = Err.Number : searchDescription = Err.Description : searchSource = Err.Source
Err.Clear
On Error GoTo 0

failures = 0
Sub Check(member, number, description, source)
  If number <> &H80004005 Or description <> "Eroare interna in Velmora.ORZU." Or source <> "Velmora.ORZU" Then
    WScript.Echo member & ": Err.Number &H" & Hex(number) & ", Description '" & description & _
        "', Source '" & source & "'"
    failures = failures + 1
  End If
End Sub
Check "get_dictionaries", listNumber, listDescription, listSource
Check "search", searchNumber, searchDescription, searchSource

If failures = 0 Then WScript.Quit FINISHED
WScript.Quit 1
