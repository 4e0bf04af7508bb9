"""The API over real sockets: the answers against the `orzu` command, the
API's description against the real answers, and a bounded load."""

import concurrent.futures
import json
import os
import subprocess
import unittest
import urllib.parse

import jsonschema

from serving import Server

DICTIONARY = os.environ["ORZU_TEST_DICTIONARY"]
COMMAND = os.environ["ORZU_COMMAND"]


def quoted(text):
    return urllib.parse.quote(text, safe="")


def command_json(*arguments):
    run = subprocess.run([COMMAND, *arguments[:1], "--db", DICTIONARY, "--json", *arguments[1:]],
                         capture_output=True, timeout=30)
    return run.stdout.decode()


class ApiOnTheDemoDictionary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("--db", DICTIONARY, "--allow-raw")
        status, _, body = cls.server.get("/api/openapi.json")
        assert status == 200
        cls.description = json.loads(body)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_search_answers_the_record_of_the_command(self):
        cases = [
            ("casă", []),
            ("casa", ["--diacritics", "comma"]),
            ("luptx", ["--similar"]),
            ("casă de bani", ["--definitions"]),
            ("casa", ["--source", "DŞI", "--source-label", "shortname"]),
            ("casa", ["--source", "2", "--max", "1", "--truncate", "simple", "--truncate-length", "20"]),
            ("ca*", ["--raw"]),
            ("zzzz", []),
            ("", []),
        ]
        for text, options in cases:
            with self.subTest(text=text, options=options):
                query = "q=" + quoted(text)
                index = 0
                while index < len(options):
                    name = options[index].lstrip("-")
                    if index + 1 < len(options) and not options[index + 1].startswith("--"):
                        query += "&%s=%s" % (name, quoted(options[index + 1]))
                        index += 2
                    else:
                        query += "&%s=1" % name
                        index += 1
                status, headers, body = self.server.get("/api/search?" + query)
                self.assertEqual(status, 200)
                self.assertEqual(body.decode(), command_json("search", *options, "--", text))
                self.assertEqual(headers["content-type"], "application/json; charset=utf-8")
                self.assertEqual(int(headers["content-length"]), len(body))

    def test_dictionaries_answer_the_record_of_the_command(self):
        for diacritics in ["sedila", "comma"]:
            with self.subTest(diacritics=diacritics):
                status, _, body = self.server.get("/api/dictionaries?diacritics=" + diacritics)
                self.assertEqual(status, 200)
                self.assertEqual(body.decode(),
                                 command_json("dictionaries", "--diacritics", diacritics))

    def test_caches_revalidate_until_the_file_changes(self):
        status, headers, _ = self.server.get("/api/search?q=casa")
        self.assertEqual(headers["cache-control"], "public, no-cache")
        status, again, body = self.server.get("/api/search?q=casa",
                                              headers={"If-None-Match": headers["etag"]})
        self.assertEqual((status, body), (304, b""))
        self.assertEqual(again["etag"], headers["etag"])

    def schema(self, path, status):
        """The schema documented for that answer, with the document's components."""
        operation = self.description["paths"][path]["get"]
        self.assertIn(str(status), operation["responses"], "%s answers %d undocumented" % (path, status))
        response = operation["responses"][str(status)]
        if "$ref" in response:
            response = self.description["components"]["responses"][response["$ref"].split("/")[-1]]
        if "content" not in response:
            return None
        schema = dict(response["content"]["application/json"]["schema"])
        schema["components"] = self.description["components"]
        return schema

    def test_the_description_matches_the_real_answers(self):
        targets = [
            "/api/search?q=cas%C4%83", "/api/search?q=zzzz", "/api/search?q=",
            "/api/search?q=a&diacritics=x", "/api/search?q=a&q=b", "/api/search?x=1",
            "/api/search?q=" + "a" * 1200, "/api/search?q=luptx&similar=1&source-label=shortname",
            "/api/dictionaries", "/api/dictionaries?alphabet=ro", "/api/dictionaries?bad=1",
            "/healthz",
        ]
        for target in targets:
            with self.subTest(target=target[:60]):
                path = target.split("?")[0]
                status, _, body = self.server.get(target)
                schema = self.schema(path, status)
                if schema is not None:
                    jsonschema.Draft202012Validator(schema).validate(json.loads(body))

    def test_every_documented_parameter_is_taken_and_no_other(self):
        documented = {p["name"] for p in self.description["paths"]["/api/search"]["get"]["parameters"]}
        for name in documented:
            with self.subTest(parameter=name):
                value = {"q": "casa", "source": "1", "missing-words": "0", "truncate": "simple",
                         "truncate-length": "10", "max": "1"}.get(name, "")
                schema = next(p["schema"] for p in self.description["paths"]["/api/search"]["get"]["parameters"]
                              if p["name"] == name)
                if "enum" in schema:
                    value = schema["enum"][0]
                target = "/api/search?q=casa" if name == "q" else "/api/search?q=casa&%s=%s" % (name, quoted(value))
                status, _, body = self.server.get(target)
                self.assertEqual(status, 200, body)
        status, _, body = self.server.get("/api/search?q=casa&undocumented=1")
        self.assertEqual(json.loads(body)["parameter"], "undocumented")

    def test_answers_under_64_connections_equal_the_single_answers(self):
        targets = ["/api/search?q=cas%C4%83", "/api/search?q=casa&diacritics=comma",
                   "/api/search?q=luptx&similar=1", "/api/search?q=zzzz",
                   "/api/search?q=ap%C4%83&definitions=1", "/api/dictionaries",
                   "/api/search?q=a&colour=1", "/healthz"]
        expected = {target: self.server.get(target)[::2] for target in targets}

        def client(number):
            connection = self.server.connection()  # one kept-alive connection each
            answers = []
            try:
                for step in range(40):
                    target = targets[(number + step) % len(targets)]
                    connection.request("GET", target)
                    response = connection.getresponse()
                    answers.append((target, (response.status, response.read())))
            finally:
                connection.close()
            return answers

        with concurrent.futures.ThreadPoolExecutor(64) as pool:
            answered = [a for answers in pool.map(client, range(64)) for a in answers]
        self.assertEqual(len(answered), 64 * 40)
        for target, answer in answered:
            self.assertEqual(answer, expected[target], target)


class CorsForListedOrigins(unittest.TestCase):
    def test_only_the_listed_origin_is_allowed(self):
        server = Server("--db", DICTIONARY, "--cors-origin", "https://addin.example.ro")
        try:
            _, allowed, _ = server.get("/api/search?q=casa", headers={"Origin": "https://addin.example.ro"})
            self.assertEqual(allowed["access-control-allow-origin"], "https://addin.example.ro")
            _, other, _ = server.get("/api/search?q=casa", headers={"Origin": "https://other.example"})
            self.assertNotIn("access-control-allow-origin", other)
            self.assertEqual(other["vary"], "Origin")
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main()
