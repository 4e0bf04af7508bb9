"""A server for one test class: the command in ORZU_HTTP_SERVER (words
separated by spaces, then the test's own arguments), on loopback, on a port
the system picks; its address is read from the first "http://127.0.0.1:PORT"
it prints. Stopped with SIGTERM when the test class ends."""

import os
import re
import shlex
import subprocess
import threading
import http.client

ADDRESS = re.compile(rb"http://127\.0\.0\.1:(\d+)")
START_SECONDS = 20


class Server:
    def __init__(self, *arguments):
        command = shlex.split(os.environ["ORZU_HTTP_SERVER"]) + list(arguments)
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self.output = []
        found = threading.Event()
        self.port = None

        def read_output():
            for line in self.process.stdout:
                self.output.append(line)
                match = ADDRESS.search(line)
                if match and self.port is None:
                    self.port = int(match.group(1))
                    found.set()
            found.set()

        self.reader = threading.Thread(target=read_output, daemon=True)
        self.reader.start()
        if not found.wait(START_SECONDS) or self.port is None:
            self.stop()
            raise RuntimeError("the server did not start: " + b"".join(self.output).decode(errors="replace"))
        self.url = "http://127.0.0.1:%d" % self.port

    def connection(self):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)

    def get(self, target, method="GET", headers=None):
        """(status, headers as a dict of lower-case names, body bytes) on a fresh connection."""
        connection = self.connection()
        try:
            connection.request(method, target, headers=headers or {})
            response = connection.getresponse()
            return response.status, {k.lower(): v for k, v in response.getheaders()}, response.read()
        finally:
            connection.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.reader.join(5)
        self.process.stdout.close()
