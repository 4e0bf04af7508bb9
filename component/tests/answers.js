// The component's answers as a JScript program receives them, one file per
// case of script_host_cases.txt, for script_host_test.sh to compare with the
// answers of the Linux `orzu` command.
//
//   cscript answers.js CASES OUTPUT_DIRECTORY
//
// CASES is the case table in UTF-16. Each answer is written to
// OUTPUT_DIRECTORY\NAME.txt in UTF-16. The script ends with status FINISHED
// after the last call: Wine's cscript ends with 0 also when a script stops
// on an error.
var FINISHED = 10;

var fso = new ActiveXObject("Scripting.FileSystemObject");
var queries = readQueries(WScript.Arguments(0));
var outputDirectory = WScript.Arguments(1);

// Case name -> the last field of its line.
function readQueries(path) {
  var table = {};
  var stream = fso.OpenTextFile(path, 1, false, -1);
  while (!stream.AtEndOfStream) {
    var line = stream.ReadLine();
    if (line.length > 0 && line.charAt(0) != "#") {
      var fields = line.split("\t");
      table[fields[0]] = fields[fields.length - 1];
    }
  }
  stream.Close();
  return table;
}

function answer(name, text) {
  var stream = fso.CreateTextFile(outputDirectory + "\\" + name + ".txt", true, true);
  stream.Write(text);
  stream.Close();
}

var orzu = new ActiveXObject("Velmora.ORZU.1");
var independent = new ActiveXObject("Velmora.ORZU");

answer("plain", orzu.search(queries["plain"]));
answer("independent-progid", independent.search(queries["independent-progid"]));

// JScript cannot leave an argument out: undefined arrives as VT_EMPTY and
// null as VT_NULL, both taken as absent.
answer("omitted-options",
       orzu.search(queries["omitted-options"], undefined, null, undefined, null, true));

// Variables arrive by value.
var word = queries["variables"], source = 0, order = "dictionary";
answer("variables", orzu.search(word, source, order));

var u = undefined;
answer("small-integers",
       orzu.search(queries["small-integers"], 1, u, u, u, u, u, u, u, true, u, u, u, u, 20, u, u, u, 1));
answer("booleans-and-words",
       orzu.search(queries["booleans-and-words"], 0, "dictionary", "original", "all", false, false, 0,
                   "ro", false, false, false, false, false, 140, "comma", "shortname", "expanded", 0));
answer("definitions", orzu.search(queries["definitions"], u, u, u, u, u, true));

// A number where the text goes is converted to its digits.
answer("number-as-text", orzu.search(12345));
answer("not-found", orzu.search(queries["not-found"]));
answer("no-text", orzu.search());

answer("dictionaries", orzu.get_dictionaries());
// Read as a property, the member is asked for with a property get alone.
answer("dictionaries-property", orzu.get_dictionaries);
answer("dictionaries-plain-comma", orzu.get_dictionaries("en", "comma"));

WScript.Quit(FINISHED);
