// An internal failure inside the component, as a JScript program sees it:
// an exception whose number is 0x80004005 (as a signed 32-bit number) and
// whose description and message are the component's fixed text.
//
//   cscript internal_error.js
//
// Run with VELMORAORZU_DB_PATH naming an SQLite file without tables, so that
// the first statement of either member fails to compile. Ends with status
// FINISHED when both members reported the error as expected (Wine's cscript
// ends with 0 also when a script stops on an error).
var FINISHED = 10;
var DESCRIPTION = "Eroare interna in Velmora.ORZU.";

var orzu = new ActiveXObject("Velmora.ORZU.1");

function failuresOf(member, call) {
  try {
    call();
  } catch (e) {
    if (e.number === (0x80004005 | 0) && e.description === DESCRIPTION && e.message === DESCRIPTION) {
      return 0;
    }
    WScript.Echo(member + ": number 0x" + (e.number >>> 0).toString(16) + ", description '" +
                 e.description + "', message '" + e.message + "'");
    return 1;
  }
  WScript.Echo(member + ": no exception");
  return 1;
}

var failures = failuresOf("get_dictionaries", function () { return orzu.get_dictionaries(); }) +
               failuresOf("search", function () { return orzu.search("casa"); });
WScript.Quit(failures === 0 ? FINISHED : 1);
