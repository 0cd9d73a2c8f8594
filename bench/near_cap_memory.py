#!/usr/bin/python3
"""Peak memory of one fetch near the page cap, as `tevrak call` runs it.

  near_cap_memory.py BUILD [REGISTRY]

BUILD is a build folder (build/bin/tevrak), REGISTRY the registry that holds
the component (default: BUILD/test-registry.json, which the tests fill).
A local server on a free port of 127.0.0.1 serves three bodies at the
request object's cap (TEVRAK_MAX_BODY, 64 MiB unless set):

  gzip      a gzip body that inflates to the cap less one byte (ASCII)
  gbk       a GBK body, declared in its meta tag, just under the cap
  endless   a body that never ends, which the fetch cuts at the cap

and each of getHTML and getLinks is called on each under /usr/bin/time -v.
The table gives the peak resident set size, and beside it the cap; the
automation's strings are UTF-16 on the original platform, so about twice
the cap plus the process is the aim.
"""
import gzip
import http.server
import io
import os
import re
import subprocess
import sys
import threading
from pathlib import Path

CAP = int(os.environ.get("TEVRAK_MAX_BODY", str(64 << 20)))
HEAD = b"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=%s\"><title>t</title></head><body>\n"
LINK = b"<a href=\"http://partner.example/\">partner</a>\n"


def ascii_page(size):
    head = HEAD % b"utf-8"
    line = b"<p>" + b"x" * 120 + b"</p>\n"
    body = io.BytesIO()
    body.write(head)
    body.write(LINK)
    while body.tell() + len(line) < size:
        body.write(line)
    body.write(b" " * (size - body.tell()))
    return body.getvalue()


def gbk_page(size):
    head = HEAD % b"gbk"
    line = ("<p>" + "友情链接交换" * 20 + "</p>\n").encode("gbk")
    body = io.BytesIO()
    body.write(head)
    body.write(LINK)
    while body.tell() + len(line) < size:
        body.write(line)
    body.write(b" " * (size - body.tell()))
    return body.getvalue()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    pages = {}

    def log_message(self, *arguments):
        pass

    def do_GET(self):
        name = self.path.strip("/")
        if name == "endless":
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"<p>" + b"y" * 1017 + b"</p>\n"
            try:
                self.wfile.write(HEAD % b"utf-8")
                while True:
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                return
        body, encoding = self.pages[name]
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


def peak_kib(command, environment):
    result = subprocess.run(["/usr/bin/time", "-v"] + command, env=environment, capture_output=True, text=True)
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    outcome = result.stdout[:60].strip() or result.stderr.splitlines()[0][:60]
    return int(match.group(1)), result.returncode, outcome


def main():
    build = Path(sys.argv[1]).resolve()
    registry = Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else build / "test-registry.json"
    Handler.pages = {
        "gzip": (gzip.compress(ascii_page(CAP - 1), compresslevel=9), "gzip"),
        "gbk": (gbk_page(CAP - 4096), None),
    }
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    environment = dict(os.environ, TEVRAK_REGISTRY=str(registry))
    for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
        environment.pop(name, None)
    baseline, _, _ = peak_kib([str(build / "bin" / "tevrak"), "call", "bianma", "", "gbk"], environment)
    print("cap %d MiB; a call that fetches nothing peaks at %d MiB" % (CAP >> 20, baseline >> 10))
    print("%-8s %-8s %10s %12s  %s" % ("case", "method", "peak MiB", "peak / cap", "result"))
    for case in ("gzip", "gbk", "endless"):
        for method in ("getHTML", "getLinks"):
            # getLinks takes a domain and fetches http://DOMAIN; getHTML gets
            # the hint that getLinks gives it.
            address = "127.0.0.1:%d/%s" % (server.server_address[1], case)
            arguments = ["http://" + address, "gb2312"] if method == "getHTML" else [address]
            peak, status, outcome = peak_kib([str(build / "bin" / "tevrak"), "call", method] + arguments, environment)
            print("%-8s %-8s %10d %12.2f  exit %d %s" % (case, method, peak >> 10, peak / (CAP >> 10), status,
                                                       outcome.replace("\n", " ")))
    server.shutdown()


if __name__ == "__main__":
    main()
