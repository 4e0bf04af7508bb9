"""The HTTP face of an installed tree: `orzu serve` from a `cmake --install
--prefix` of this build, with no --db and no environment variable, serves
the page (embedded in the binary) and answers from the installed
dictionary as the build tree's `orzu` does."""

import json
import os
import subprocess
import tempfile
import unittest
import urllib.parse

from serving import Server

BUILD = os.environ["ORZU_BUILD_DIR"]
CMAKE = os.environ["CMAKE_COMMAND"]
COMMAND = os.environ["ORZU_COMMAND"]


class InstalledServer(unittest.TestCase):
    def test_the_installed_command_serves_the_page_and_the_api(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], check=True,
                           capture_output=True, timeout=120)
            environment = {k: v for k, v in os.environ.items() if k != "VELMORAORZU_DB_PATH"}
            os.environ["ORZU_HTTP_SERVER"] = os.path.join(prefix, "bin", "orzu") + \
                " serve --quiet --http 127.0.0.1:0"
            saved = os.environ.pop("VELMORAORZU_DB_PATH", None)
            try:
                server = Server()
            finally:
                if saved is not None:
                    os.environ["VELMORAORZU_DB_PATH"] = saved
            try:
                status, headers, page = server.get("/")
                self.assertEqual((status, headers["content-type"]), (200, "text/html; charset=utf-8"))
                self.assertIn(b'<html lang="ro">', page)
                self.assertEqual(server.get("/orzu.js")[1]["content-type"], "text/javascript; charset=utf-8")
                status, _, body = server.get("/api/search?q=" + urllib.parse.quote("casă"))
                self.assertEqual(status, 200)
                record = json.loads(body)
                expected = subprocess.run([COMMAND, "search", "casă"], capture_output=True,
                                          env=environment, timeout=30).stdout.decode()
                self.assertEqual(record["outcome"], "found")
                self.assertEqual(record["answer"] + "\n", expected)
            finally:
                server.stop()


if __name__ == "__main__":
    unittest.main()
