"""An `orzu serve` process for the script tests: on 127.0.0.1, port 0, its
bound port read back from --port-file; stopped with SIGTERM (and its exit
status checked) when the `with` block ends."""
import os
import signal
import subprocess
import tempfile
import time


class Server:
    def __init__(self, orzu, db, *extra, port=0):
        self.orzu, self.db, self.extra, self.wanted_port = orzu, db, list(extra), port
        self.process = None
        self.port = None

    def __enter__(self):
        self.directory = tempfile.TemporaryDirectory()
        port_file = os.path.join(self.directory.name, "port")
        self.log = open(os.path.join(self.directory.name, "log"), "w+")
        self.process = subprocess.Popen(
            [self.orzu, "serve", "--db", self.db, "--listen", "127.0.0.1:%d" % self.wanted_port,
             "--port-file", port_file, "--threads", "2"] + self.extra,
            stderr=self.log)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("orzu serve ended with %d" % self.process.returncode)
            if os.path.exists(port_file):  # written whole, then renamed there
                with open(port_file) as bound:
                    self.port = int(bound.read().split()[1])
                return self
            time.sleep(0.02)
        raise RuntimeError("orzu serve did not bind")

    def restart(self):
        """Stops the server and starts it again on the port it had."""
        self.stop()
        self.log.close()
        self.directory.cleanup()
        self.wanted_port = self.port
        return self.__enter__()

    def stop(self):
        if self.process is None:
            return 0
        self.process.send_signal(signal.SIGTERM)
        status = self.process.wait(timeout=20)
        self.process = None
        return status

    def log_text(self):
        self.log.seek(0)
        return self.log.read()

    def __exit__(self, *exception):
        status = self.stop()
        self.log.close()
        self.directory.cleanup()
        if exception[0] is None and status != 0:
            raise AssertionError("orzu serve exited with %d" % status)
