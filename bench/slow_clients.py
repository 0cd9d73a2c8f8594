#!/usr/bin/env python3
"""How long a real client of `tevrak serve` waits while slow clients hold
connections: SLOW connections each send the start of a head
("GET /healthz HTTP/1.1\\r\\n") and nothing more, and open again whenever the
server drops them; meanwhile one real client asks for /healthz every 200 ms
on a fresh connection. Prints the waits of the real client (median, 99th
percentile, longest) and how many it never got.

    bench/slow_clients.py build/bin/tevrak [--slow 200] [--seconds 45]
        [--spread]   the slow clients come from 127.0.0.2, .3, ... (one each)
        [--real-from 127.0.0.254] [-- more options of tevrak serve]
"""
import argparse
import os
import selectors
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until_listening(port, process):
    for _ in range(200):
        if process.poll() is not None:
            sys.exit("the server ended before it listened")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    sys.exit("the server did not listen")


class SlowClients(threading.Thread):
    HEAD = b"GET /healthz HTTP/1.1\r\n"

    def __init__(self, port, count, spread):
        super().__init__(daemon=True)
        self.port, self.count, self.spread = port, count, spread
        self.selector = selectors.DefaultSelector()
        self.stopping = False
        self.reopened = 0

    def open(self, index):
        sock = socket.socket()
        if self.spread:
            sock.bind(("127.0.0.%d" % (2 + index % 250), 0))
        sock.setblocking(False)
        try:
            sock.connect(("127.0.0.1", self.port))
        except BlockingIOError:
            pass
        self.selector.register(sock, selectors.EVENT_WRITE, index)

    def run(self):
        for index in range(self.count):
            self.open(index)
        while not self.stopping:
            for key, events in self.selector.select(timeout=0.2):
                sock, index = key.fileobj, key.data
                if events & selectors.EVENT_WRITE:
                    try:
                        sock.send(self.HEAD)
                        self.selector.modify(sock, selectors.EVENT_READ, index)
                        continue
                    except OSError:
                        pass
                else:
                    try:
                        if sock.recv(4096):
                            continue  # an answer (408, 503): wait for the close
                    except BlockingIOError:
                        continue
                    except OSError:
                        pass
                self.selector.unregister(sock)
                sock.close()
                self.reopened += 1
                self.open(index)


def real_client_waits(port, seconds, source):
    waits, missed = [], 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        started = time.monotonic()
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=30, source_address=(source, 0)) as sock:
                sock.settimeout(30)
                sock.sendall(b"GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
                answer = b""
                while True:
                    chunk = sock.recv(4096)
                    if not chunk:
                        break
                    answer += chunk
            if answer.startswith(b"HTTP/1.1 200"):
                waits.append(time.monotonic() - started)
            else:
                missed += 1
        except OSError:
            missed += 1
        time.sleep(0.2)
    return waits, missed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tevrak")
    parser.add_argument("--slow", type=int, default=200)
    parser.add_argument("--seconds", type=float, default=45)
    parser.add_argument("--jobs", type=int, default=16)
    parser.add_argument("--spread", action="store_true")
    parser.add_argument("--real-from", default="127.0.0.1", help="the real client's own address")
    # What follows "--" goes to tevrak serve.
    argv = sys.argv[1:]
    serve_options = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)
    port = free_port()
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, TEVRAK_REGISTRY=os.path.join(folder, "registry"))
        server = subprocess.Popen(
            [args.tevrak, "serve", "--listen", "127.0.0.1:%d" % port, "--jobs", str(args.jobs), "--rate", "0",
             "--db", os.path.join(folder, "history.sqlite")] + serve_options,
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until_listening(port, server)
            slow = SlowClients(port, args.slow, args.spread)
            slow.start()
            time.sleep(1)
            waits, missed = real_client_waits(port, args.seconds, args.real_from)
            slow.stopping = True
        finally:
            server.terminate()
            server.wait(timeout=30)
    waits.sort()
    if waits:
        p99 = waits[min(len(waits) - 1, int(len(waits) * 0.99))]
        print("%d slow connections%s, %d s: %d real requests answered, %d not; wait median %.3f s, p99 %.3f s, "
              "longest %.3f s; the slow ones opened again %d times"
              % (args.slow, " from as many addresses" if args.spread else "", args.seconds, len(waits), missed,
                 statistics.median(waits), p99, waits[-1], slow.reopened))
    else:
        print("%d slow connections, %d s: no real request answered (%d tried)" % (args.slow, args.seconds, missed))


if __name__ == "__main__":
    main()
