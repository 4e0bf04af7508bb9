"""Debian's `dict` client against `orzu serve`, as a user runs it; each answer
is compared with what `orzu search` says for the same request.

    dict_client_test.py ORZU DICTIONARY
Exit status 77 (skipped) when the `dict` command is not installed."""
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from serve_fixture import Server  # noqa: E402

ORZU, DB = sys.argv[1], sys.argv[2]


def orzu(command, *arguments):
    result = subprocess.run([ORZU, command, "--db", DB] + list(arguments),
                            capture_output=True, text=True, timeout=30)
    return result.stdout


def search_items(*arguments):
    """(source name, text) of each definition `orzu search` gives."""
    record = json.loads(orzu("search", "--json", *arguments))
    return sorted((item["source_name"], item["text"]) for item in record.get("items", []))


def dictionaries():
    """(ASCII short name, name) of each dictionary."""
    names = orzu("dictionaries").split("\n")[:-2]
    ascii_names = orzu("dictionaries", "--alphabet", "en").split("\n")[:-2]
    return [(short.split(", ")[1], full.split(", ", 2)[2]) for short, full in zip(ascii_names, names)]


class DictClientTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(ORZU, DB).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)

    def dict(self, *arguments):
        result = subprocess.run(["dict", "-h", "127.0.0.1", "-p", str(self.server.port)] +
                                list(arguments), capture_output=True, text=True, timeout=30)
        return result.returncode, result.stdout

    def definitions(self, output):
        """(database description, text) of each definition `dict` printed."""
        items, source, lines = [], None, []
        for line in output.splitlines() + ["From END [END]:"]:
            if line.startswith("From ") and line.endswith("]:"):
                if source is not None:
                    items.append((source, "\n".join(lines).strip()))
                source, lines = line[5:line.rindex(" [")], []
            elif source is not None and line.strip():
                lines.append(line[2:] if line.startswith("  ") else line)
        return sorted(items)

    def matches(self, output):
        """(database, headword) of each match `dict -m` printed."""
        found = []
        for line in output.splitlines():
            database, _, words = line.partition(":")
            found += [(database.strip(), word) for word in words.split("  ") if word.strip()]
        return sorted((database, word.strip()) for database, word in found)

    def test_define_in_every_database_is_what_search_finds(self):
        for word in ["casă", "casa", "frumoaselor", "CASĂ"]:
            status, output = self.dict(word)
            self.assertEqual(status, 0, word)
            self.assertEqual(self.definitions(output), search_items(word), word)

    def test_define_in_one_database_is_search_with_that_source(self):
        for database, _ in dictionaries():
            status, output = self.dict("-d", database, "casă")
            self.assertEqual(self.definitions(output), search_items("--source", database, "casă"))

    def test_nothing_found_is_no_match_as_search_says(self):
        status, output = self.dict("-d", "DVR", "-s", "exact", "zzzzz")
        self.assertNotEqual(status, 0)
        self.assertEqual(search_items("zzzzz"), [])

    def test_match_lev_and_prefix_name_headwords_search_defines(self):
        for strategy, word, search in [("lev", "casx", ["--similar", "casx"]),
                                       ("prefix", "ca", ["--raw", "ca*"])]:
            status, output = self.dict("-m", "-s", strategy, word)
            self.assertEqual(status, 0, strategy)
            found = self.matches(output)
            self.assertTrue(found, strategy)
            names = dict(dictionaries())
            # The databases that answer are those whose definitions search gives.
            self.assertEqual(sorted({names[database] for database, _ in found}),
                             sorted({source for source, _ in search_items(*search)}), strategy)
            for database, headword in found:
                self.assertTrue(search_items("--source", database, headword), (database, headword))

    def test_database_list_is_the_dictionary_list(self):
        status, output = self.dict("-D")
        listed = [line.split(None, 1) for line in output.splitlines()[1:]]
        self.assertEqual([(name, description.strip()) for name, description in listed],
                         dictionaries())

    def test_strategies_info_and_server(self):
        _, output = self.dict("-S")
        self.assertEqual([line.split()[0] for line in output.splitlines()[1:]],
                         ["exact", "prefix", "lev", "re", "word", "."])
        for database, name in dictionaries():
            _, output = self.dict("-i", database)
            self.assertIn(name, output)
        _, output = self.dict("-I")
        self.assertIn("definitions", output)


if __name__ == "__main__":
    if shutil.which("dict") is None:
        print("dict is not installed; skipped")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]])
