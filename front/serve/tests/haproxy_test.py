"""Two replicas of `orzu serve` behind HAProxy on loopback: a client's
requests keep being answered while one replica is stopped and started
again (HAProxy's health check takes it out and back), and no answer is
ever wrong.

    haproxy_test.py ORZU DICTIONARY
Exit status 77 (skipped) when haproxy is not installed."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from serve_fixture import Server  # noqa: E402

ORZU, DB = sys.argv[1], sys.argv[2]
REQUESTS = 240

CONFIGURATION = """
global
  maxconn 256
defaults
  mode tcp
  timeout connect 1s
  timeout client 10s
  timeout server 10s
  retries 3
  option redispatch
frontend dict
  bind 127.0.0.1:{front}
  default_backend replicas
backend replicas
  balance roundrobin
  option tcp-check
  tcp-check expect rstring ^220
  server a 127.0.0.1:{a} check inter 50ms fall 1 rise 2
  server b 127.0.0.1:{b} check inter 50ms fall 1 rise 2
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def ask(port, command):
    """The reply to one command on a fresh connection, up to its final 250."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as connection:
        received = b""
        connection.sendall(command.encode() + b"\r\nQUIT\r\n")
        while not received.endswith(b"221 bye\r\n"):
            data = connection.recv(65536)
            if not data:
                raise ConnectionError("closed early")
            received += data
    lines = received.decode().split("\r\n")
    return "\r\n".join(lines[1:-2])  # without the banner and 221


def wait_until(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def main():
    if shutil.which("haproxy") is None:
        print("haproxy is not installed; skipped")
        return 77
    front = free_port()
    with Server(ORZU, DB) as a, Server(ORZU, DB) as b, tempfile.TemporaryDirectory() as work:
        expected = ask(a.port, "DEFINE * casă")
        assert expected.startswith("150 4 definitions retrieved"), expected
        configuration = os.path.join(work, "haproxy.cfg")
        with open(configuration, "w") as file:
            file.write(CONFIGURATION.format(front=front, a=a.port, b=b.port))
        proxy = subprocess.Popen(["haproxy", "-db", "-f", configuration],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            if not wait_until(lambda: _answers(front)):
                raise AssertionError("haproxy does not answer")
            wrong, retried, stopped_at, restarted = 0, 0, None, None
            for request in range(REQUESTS):
                if request == REQUESTS // 4:
                    a.stop()
                    stopped_at = request
                if request == REQUESTS // 2:
                    a.restart()
                    restarted = request
                for attempt in range(5):
                    try:
                        reply = ask(front, "DEFINE * casă")
                        break
                    except (ConnectionError, OSError):
                        retried += 1  # a connection the stopping replica closed: ask again
                        time.sleep(0.05)
                else:
                    raise AssertionError("request %d was never answered" % request)
                if reply != expected:
                    wrong += 1
                time.sleep(0.01)
            print("requests %d, retried %d, wrong %d (replica a stopped at %d, back at %d)" %
                  (REQUESTS, retried, wrong, stopped_at, restarted))
            assert wrong == 0
            # The replica that came back is used again once its check passes.
            assert _served_again(front, a, expected), "replica a was not used again"
        finally:
            proxy.terminate()
            proxy.wait(timeout=10)
    return 0


def _answers(front):
    try:
        return ask(front, "STATUS").startswith("210")
    except OSError:
        return False


def _served_again(front, replica, expected):
    for _ in range(40):
        if ask(front, "DEFINE * casă") != expected:
            return False
        if 'dict "DEFINE * casă"' in replica.log_text():  # the restarted one's own log
            return True
        time.sleep(0.05)
    return False


if __name__ == "__main__":
    sys.exit(main())
