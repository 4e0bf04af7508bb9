"""Tests of the velmoraorzu module on the demo dictionary.

The test command runs them with the build's library and command:
  VELMORAORZU_LIBRARY     libvelmoraorzu.so
  ORZU_TEST_DICTIONARY    the demo dictionary
  ORZU_COMMAND            the orzu command, whose answers the module's must equal
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

import velmoraorzu
from velmoraorzu import Outcome

DICTIONARY = os.environ["ORZU_TEST_DICTIONARY"]
COMMAND = os.environ["ORZU_COMMAND"]

NOT_FOUND = "Cuvântul căutat nu a fost găsit."
NO_TEXT = "Eroare: Nu a fost specificat nici un text"

# One case per option: the keyword arguments, the same through the command,
# the word, and the option whose effect the case shows (its answer differs
# from the one without it), or None where the component takes the option but
# the word shows no difference (the input filter keeps wildcards and
# regular expressions from search, so their truncation never applies).
OPTION_CASES = [
    ({"source_id": 2}, ["--source", "2"], "casă"),
    ({"result_order": "dictionary"}, ["--order", "dictionary"], "lupta"),
    ({"accented_query_match": "original"}, ["--accented-match", "original"], "căsa"),
    ({"plain_query_match": "original"}, ["--plain-match", "original"], "lupti"),
    ({"similar_fallback": True}, ["--similar"], "luptx"),
    ({"search_definitions": True}, ["--definitions"], "casă mare"),
    ({"search_definitions": True, "missing_words": 1},
     ["--definitions", "--missing-words", "1"], "casă mare zzz"),
    ({"alphabet": "en"}, ["--alphabet", "en"], "casă"),
    ({"truncate_simple": True}, ["--truncate", "simple"], "casă"),
    ({"truncate_wildcards": True}, ["--truncate", "wildcards"], "casă"),
    ({"truncate_regex": True}, ["--truncate", "regex"], "casă"),
    ({"similar_fallback": True, "truncate_length": 20, "truncate_similar": True},
     ["--similar", "--truncate-length", "20", "--truncate", "similar"], "luptx"),
    ({"search_definitions": True, "truncate_length": 20, "truncate_fulltext": True},
     ["--definitions", "--truncate-length", "20", "--truncate", "fulltext"], "casă mare"),
    ({"truncate_simple": True, "truncate_length": 20},
     ["--truncate", "simple", "--truncate-length", "20"], "casă"),
    ({"diacritic_form": "comma"}, ["--diacritics", "comma"], "casă"),
    ({"source_label": "shortname"}, ["--source-label", "shortname"], "casă"),
    ({"abbreviations": "expanded"}, ["--abbreviations", "expanded"], "casă"),
    ({"max_results": 1}, ["--max", "1"], "casă"),
]
WITHOUT_EFFECT_ON_SEARCH = {"truncate_wildcards", "truncate_regex"}

EXIT_STATUS = {Outcome.FOUND: 0, Outcome.NOTHING_FOUND: 1, Outcome.NO_TEXT: 1,
               Outcome.DATABASE_UNAVAILABLE: 4}


def orzu_command(*arguments):
    """The command's plain output without its last line feed, and its status."""
    run = subprocess.run([COMMAND, *arguments], stdout=subprocess.PIPE, check=False)
    assert run.stdout.endswith(b"\n"), run.stdout
    return run.stdout[:-1].decode("utf-8"), run.returncode


class OnTheDemoDictionary(unittest.TestCase):
    """One object on the demo dictionary, shared by the tests of a class."""

    @classmethod
    def setUpClass(cls):
        cls.orzu = velmoraorzu.Orzu(db=DICTIONARY)

    @classmethod
    def tearDownClass(cls):
        cls.orzu.close()


class SearchTest(OnTheDemoDictionary):
    def test_each_option_gives_what_the_command_gives(self):
        for options, flags, word in OPTION_CASES:
            with self.subTest(options=options):
                answer = self.orzu.search(word, **options)
                text, status = orzu_command("search", "--db", DICTIONARY, *flags, "--", word)
                self.assertEqual(answer.text, text)
                self.assertEqual(EXIT_STATUS[answer.outcome], status)
                shown = list(options)[-1]
                if shown not in WITHOUT_EFFECT_ON_SEARCH:
                    without = {name: value for name, value in options.items() if name != shown}
                    self.assertNotEqual(self.orzu.search(word, **without).text, answer.text)

    def test_the_cases_cover_every_option(self):
        covered = {name for options, _, _ in OPTION_CASES for name in options}
        self.assertEqual(covered, {option.name for option in velmoraorzu.search_options()})

    def test_outcomes_and_items(self):
        found = self.orzu.search("Casă", source_label="shortname", source_id=2)
        self.assertIs(found.outcome, Outcome.FOUND)
        self.assertEqual(len(found.items), 1)
        definition = found.items[0]
        self.assertEqual(definition.source_id, 2)
        self.assertEqual(definition.source_name, "DŞI")
        self.assertEqual(definition.user, "mihai.ionescu")
        self.assertTrue(definition.text.startswith("casă Clădire"), definition.text)
        self.assertEqual(found.text, definition.text + "\nDŞI\n\n")

        cases = [("xyzzy", {}, Outcome.NOTHING_FOUND, NOT_FOUND),
                 ("", {}, Outcome.NO_TEXT, NO_TEXT),
                 (".,;", {}, Outcome.NO_TEXT, NO_TEXT),
                 ("de la", {"search_definitions": True}, Outcome.NOTHING_FOUND,
                  "Textul căutat nu a fost găsit în corpul definiţiilor.")]
        for text, options, outcome, message in cases:
            with self.subTest(text=text):
                answer = self.orzu.search(text, **options)
                self.assertIs(answer.outcome, outcome)
                self.assertEqual(answer.text, message)
                self.assertEqual(answer.items, ())

    def test_texts_keep_their_nul_bytes(self):
        # The component reads the whole text: the NUL is one more character
        # that is no letter, which its input filter passes over.
        self.assertEqual(self.orzu.search("\0casă").text, self.orzu.search("casă").text)
        self.assertIs(self.orzu.search("\0").outcome, Outcome.NO_TEXT)

    def test_dictionaries(self):
        answer = self.orzu.dictionaries()
        self.assertIs(answer.outcome, Outcome.FOUND)
        self.assertEqual([(d.id, d.shortname) for d in answer.items],
                         [(1, "DVR"), (2, "DŞI"), (3, "DVŢ")])
        self.assertEqual(answer.text, orzu_command("dictionaries", "--db", DICTIONARY)[0])
        plain = self.orzu.dictionaries(alphabet="en", diacritic_form="comma")
        self.assertEqual(plain.text, orzu_command("dictionaries", "--db", DICTIONARY,
                                                  "--alphabet", "en", "--diacritics", "comma")[0])
        self.assertEqual(plain.items[2].shortname, "DVT")
        self.assertEqual(self.orzu.dictionaries(diacritic_form="comma").items[1].shortname, "DȘI")

    def test_one_object_serves_several_threads(self):
        expected = self.orzu.search("casă").text
        wrong = []

        def look_up():
            for _ in range(20):
                if self.orzu.search("casă").text != expected:
                    wrong.append(1)

        threads = [threading.Thread(target=look_up) for _ in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(wrong, [])


class ErrorTest(OnTheDemoDictionary):
    def assert_raises_naming(self, error, name, call, *arguments, **options):
        with self.assertRaises(error) as raised:
            call(*arguments, **options)
        self.assertIn(name, str(raised.exception))

    def test_unknown_options_are_type_errors(self):
        self.assert_raises_naming(TypeError, "'max_result'", self.orzu.search, "casă",
                                  max_result=5)
        self.assert_raises_naming(TypeError, "'source_id'", self.orzu.dictionaries, source_id=1)

    def test_values_of_the_wrong_type_are_type_errors(self):
        for option in velmoraorzu.search_options():
            wrong = {int: ["5", 1.0, True, None], bool: [1, "true", None],
                     str: [1, b"dictionary", None]}[option.kind]
            for value in wrong:
                with self.subTest(option=option.name, value=value):
                    self.assert_raises_naming(TypeError, option.name, self.orzu.search, "casă",
                                              **{option.name: value})
        self.assert_raises_naming(TypeError, "text", self.orzu.search, b"cas\xc4\x83")
        self.assert_raises_naming(TypeError, "text", self.orzu.search, None)
        self.assert_raises_naming(TypeError, "alphabet", self.orzu.dictionaries, alphabet=0)

    def test_values_that_cannot_be_taken_are_value_errors(self):
        for option in velmoraorzu.search_options():
            if option.kind is int:
                wrong = [2**31, -2**31 - 1]
            elif option.kind is str:
                wrong = ["", option.default.upper() + "x", option.default + " "]
            else:
                wrong = []  # every bool is taken
            for value in wrong:
                with self.subTest(option=option.name, value=value):
                    self.assert_raises_naming(ValueError, option.name, self.orzu.search, "casă",
                                              **{option.name: value})
        self.assert_raises_naming(ValueError, "diacritic_form", self.orzu.dictionaries,
                                  diacritic_form="cedilla")
        self.assert_raises_naming(ValueError, "text", self.orzu.search, "cas\udc83")
        # The limits themselves are taken.
        self.assertIs(self.orzu.search("casă", max_results=2**31 - 1).outcome, Outcome.FOUND)
        self.assertIs(self.orzu.search("casă", source_id=-2**31).outcome, Outcome.FOUND)

    def test_the_option_table(self):
        options = {option.name: option for option in velmoraorzu.search_options()}
        self.assertEqual(list(options)[0], "source_id")
        self.assertEqual(options["max_results"].position, 18)
        self.assertEqual(options["truncate_length"].default, 140)
        self.assertIs(options["similar_fallback"].default, False)
        self.assertEqual(options["result_order"].words, ("exact_match", "dictionary"))
        self.assertEqual([(o.name, o.position) for o in velmoraorzu.dictionary_options()],
                         [("alphabet", 0), ("diacritic_form", 1)])

    def test_dictionary_paths(self):
        missing = os.path.join(tempfile.gettempdir(), "velmoraorzu-missing", "orzu")
        with velmoraorzu.Orzu(db=pathlib.Path(missing)) as orzu:
            answer = orzu.search("casă")
            self.assertIs(answer.outcome, Outcome.DATABASE_UNAVAILABLE)
            self.assertEqual(answer.text, "Nu s-a putut deschide baza de date: " + missing)
            self.assertIs(orzu.dictionaries().outcome, Outcome.DATABASE_UNAVAILABLE)
        self.assertIs(velmoraorzu.Orzu(db=DICTIONARY.encode()).search("casă").outcome,
                      Outcome.FOUND)
        self.assert_raises_naming(TypeError, "db", velmoraorzu.Orzu, db=3)
        self.assert_raises_naming(ValueError, "db", velmoraorzu.Orzu, db="a\0b")

    def test_an_internal_failure_raises(self):
        with tempfile.NamedTemporaryFile(suffix=".orzu") as empty:
            with velmoraorzu.Orzu(db=empty.name) as orzu:
                with self.assertRaises(velmoraorzu.OrzuError) as raised:
                    orzu.search("casă")
                self.assertEqual(str(raised.exception), "Eroare interna in Velmora.ORZU.")
                self.assertEqual(raised.exception.status & 0xFFFFFFFF, 0x80020009)
                self.assertIs(orzu.search("").outcome, Outcome.NO_TEXT)  # opens nothing

    def test_a_closed_object_refuses_calls(self):
        orzu = velmoraorzu.Orzu(db=DICTIONARY)
        orzu.close()
        orzu.close()
        self.assertRaises(ValueError, orzu.search, "casă")


class LibraryTest(unittest.TestCase):
    def run_python(self, code, environment, path):
        env = {name: value for name, value in os.environ.items()
               if name not in ("VELMORAORZU_LIBRARY", "PYTHONPATH")}
        env.update(environment)
        env["PYTHONPATH"] = path
        env["PYTHONDONTWRITEBYTECODE"] = "1"
        return subprocess.run([sys.executable, "-c", code], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, check=False)

    def test_the_version_is_the_commands(self):
        version = subprocess.run([COMMAND, "--version"], stdout=subprocess.PIPE, text=True,
                                 check=True).stdout
        self.assertEqual(version, "orzu %s\n" % velmoraorzu.library_version())

    def test_an_installation_names_the_library_beside_the_module(self):
        with tempfile.TemporaryDirectory() as folder:
            package = os.path.join(folder, "velmoraorzu")
            shutil.copytree(os.path.dirname(velmoraorzu.__file__), package,
                            ignore=shutil.ignore_patterns("__pycache__"))
            with open(os.path.join(package, "_location.py"), "w", encoding="utf-8") as location:
                location.write("LIBRARY = %r\n" % os.environ["VELMORAORZU_LIBRARY"])
            run = self.run_python(
                "import velmoraorzu; o = velmoraorzu.Orzu(db=%r);"
                "print(o.search('casă').outcome.name)" % DICTIONARY, {}, folder)
            self.assertEqual(run.stdout, "FOUND\n", run.stderr)

    def test_a_library_that_cannot_be_loaded_is_named(self):
        source = os.path.dirname(os.path.dirname(velmoraorzu.__file__))
        run = self.run_python("import velmoraorzu; velmoraorzu.Orzu()",
                              {"VELMORAORZU_LIBRARY": "/nowhere/libvelmoraorzu.so"}, source)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("OSError", run.stderr)
        self.assertIn("/nowhere/libvelmoraorzu.so", run.stderr)
        self.assertIn("VELMORAORZU_LIBRARY", run.stderr)
        # Importing alone loads nothing.
        self.assertEqual(self.run_python("import velmoraorzu", {"VELMORAORZU_LIBRARY": "/x"},
                                         source).returncode, 0)


if __name__ == "__main__":
    unittest.main()
