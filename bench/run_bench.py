#!/usr/bin/python3
"""Runs every benchmark beside its peer in one run and prints one table.

scripts/bench calls this after building the benchmarks into BUILD:
  run_bench.py BUILD

Steps: generate the pages, register the component, start nginx on a free
port, run our programs and the peers (Node.js, BeautifulSoup + lxml, a plain
libcurl loop, iconv alone), check that ours and Node's harvests agree on
every generated page, count callgrind instructions, stop nginx, print the
table and write it as JSON to BUILD/bench/results.json.

Each figure is the median of several repetitions timed by the program's
own monotonic clock with its input already in memory; "whole process"
figures time the process from start to exit instead.
"""
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PYTHON = "/usr/bin/python3"  # the interpreter Debian's python3-bs4 and python3-lxml belong to
DOMAIN = "hao-portal.cn"
NODE_LIMIT_SECONDS = 60
SIZES = {"100k": 100 * 1024, "1m": 1024 * 1024, "10m": 10 * 1024 * 1024}


class Bench:
    def __init__(self, build):
        self.build = Path(build).resolve()
        self.bin = self.build / "bin"
        self.data = self.build / "bench-data"
        self.output = self.build / "bench"
        self.env = dict(os.environ)
        self.env["TEVRAK_REGISTRY"] = str(self.build / "bench-registry.json")
        self.env["TEVRAK_BENCH_DATA"] = str(self.data)
        for name in ("http_proxy", "HTTP_PROXY", "https_proxy", "no_proxy", "NO_PROXY"):
            self.env.pop(name, None)
        self.rows = []
        self.notes = []

    # ---- running things

    def run(self, command, env=None, timeout=None, check=True):
        result = subprocess.run(command, env=env or self.env, capture_output=True, text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(map(str, command))} failed:\n{result.stderr}")
        return result

    def google_benchmark(self, program, pattern, repetitions=7, min_time=0.2, env=None, cpu=None):
        """Median real time in seconds and the counters of every benchmark matching pattern."""
        result = self.run(pinned(cpu, [self.bin / program, f"--benchmark_filter={pattern}",
                                       f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
                                       f"--benchmark_min_time={min_time}", "--benchmark_format=json"]), env=env)
        medians = {}
        for entry in json.loads(result.stdout)["benchmarks"]:
            if entry.get("aggregate_name") != "median":
                continue
            name = entry["run_name"].removesuffix("/real_time")
            unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
            medians[name] = dict(entry, seconds=entry["real_time"] * unit)
        return medians

    def node(self, *arguments, repetitions=7, min_time=0.2, timeout=NODE_LIMIT_SECONDS, cpu=None):
        env = dict(self.env, BENCH_REPETITIONS=str(repetitions), BENCH_MIN_TIME=str(min_time))
        command = pinned(cpu, ["node", ROOT / "bench/peers/node_bench.js", *map(str, arguments)])
        result = self.run(command, env=env, timeout=timeout)
        return json.loads(result.stdout)

    def bs4(self, page, repetitions, min_time):
        env = dict(self.env, BENCH_REPETITIONS=str(repetitions), BENCH_MIN_TIME=str(min_time))
        result = self.run([PYTHON, ROOT / "bench/peers/bs4_links.py", page], env=env)
        return json.loads(result.stdout)

    def whole_process(self, command, runs=5):
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            self.run(command)
            times.append(time.perf_counter() - start)
        return statistics.median(times)

    # ---- the table

    def row(self, case, what, ours, peer, peer_name, unit, higher_is_better=False):
        """ratio is how many times ours is better: faster, or more per second."""
        ratio = None
        if ours is not None and peer is not None and ours > 0 and peer > 0:
            ratio = ours / peer if higher_is_better else peer / ours
        self.rows.append({"case": case, "what": what, "ours": ours, "peer": peer, "peer_name": peer_name,
                          "unit": unit, "ratio": ratio})

    def note(self, text):
        self.notes.append(text)
        print(f"  {text}", file=sys.stderr)

    # ---- set-up

    def prepare(self):
        print("bench: generating pages", file=sys.stderr)
        self.run([self.bin / "bench_pages", self.data])
        for library in ("libTevrakPlatform.so", "libTevrakExt.so"):
            self.run([self.bin / "tevrak", "regsvr", self.build / "lib" / "tevrak" / library])

    def page(self, name):
        return self.data / name


def pinned_pair():
    """Two CPUs for the server and the client of the HTTP cases, or None.
    Left to itself the scheduler sometimes puts the two on one core, and a
    run then measures that placement more than either program."""
    cpus = sorted(os.sched_getaffinity(0))
    return (cpus[-2], cpus[-1]) if len(cpus) >= 4 else None


def pinned(cpu, command):
    return command if cpu is None else ["taskset", "-c", str(cpu), *map(str, command)]


def single_cpu():
    """One CPU for a case whose two sides run one after the other, or None
    on a machine of fewer than four."""
    cpus = sorted(os.sched_getaffinity(0))
    return cpus[-3] if len(cpus) >= 4 else None


def on_cpu(peer, cpu):
    """What a peer ran on, for the table: ours ran on the same."""
    where = f"CPU {cpu}, as ours" if cpu is not None else "unpinned, as ours"
    return f"{peer} (1 process, 1 thread, {where})"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Nginx:
    """nginx-light on 127.0.0.1 with bench/nginx.conf, a free port and a
    temporary prefix; stopped by its process id."""

    def __init__(self, root, cpu=None):
        self.prefix = Path(tempfile.mkdtemp(prefix="tevrak-bench-nginx-"))
        self.port = free_port()
        config = (ROOT / "bench/nginx.conf").read_text()
        for key, value in {"@PREFIX@": self.prefix, "@PORT@": self.port, "@ROOT@": root}.items():
            config = config.replace(key, str(value))
        (self.prefix / "nginx.conf").write_text(config)
        self.process = subprocess.Popen(pinned(cpu, ["nginx", "-p", str(self.prefix), "-c",
                                                     str(self.prefix / "nginx.conf"), "-e", str(self.prefix / "error.log")]),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("nginx did not start: " + self.process.stderr.read().decode())
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    return
            except OSError:
                time.sleep(0.05)
        self.stop()
        raise RuntimeError("nginx did not listen within 10 s")

    @property
    def origin(self):
        return f"http://127.0.0.1:{self.port}"

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.prefix, ignore_errors=True)


# ---- the cases

HARVEST_GOAL = 2.0  # times Node.js's harvest at every size
INSTRUCTIONS_GOAL = 14  # per byte of the 1 MB page
DISTINCT_HOSTS = 150000
DISTINCT_HOSTS_LIMIT_MS = 1000


def harvest_cases(bench):
    print("bench: case 1, the harvest over pages in memory", file=sys.stderr)
    cpu = single_cpu()
    ours = bench.google_benchmark("bench_link_harvest", "harvest/portal|regexp/", cpu=cpu)
    for label, size in SIZES.items():
        page = bench.page(f"portal-{label}-utf8.html")
        node = bench.node("harvest", page, DOMAIN, cpu=cpu)
        mine = ours[f"harvest/portal-{label}"]["seconds"]
        bench.row("1", f"getLinks harvest, portal {label} UTF-8, in loop (goal {HARVEST_GOAL:g}x)", mine * 1e3,
                  node["seconds"] * 1e3, on_cpu("Node.js", cpu), "ms")
    distinct_hosts_case(bench, cpu)
    for label in SIZES:
        page = bench.page(f"portal-{label}-utf8.html")
        repetitions, min_time = (2, 0) if label == "10m" else (3, 0.2)
        peer = bench.bs4(page, repetitions, min_time)
        mine = ours[f"harvest/portal-{label}"]["seconds"]
        bench.row("1", f"getLinks harvest, portal {label} UTF-8, in loop", mine * 1e3, peer["seconds"] * 1e3,
                  "BeautifulSoup+lxml", "ms")
    page = bench.page("portal-1m-utf8.html")
    mine = bench.whole_process([bench.bin / "bench_harvest_once", page, DOMAIN])
    node = bench.whole_process(["node", ROOT / "src/links/testdata/link_harvest.js", page, DOMAIN])
    soup = bench.whole_process([PYTHON, ROOT / "bench/peers/bs4_links.py", "--once", page], runs=3)
    bench.row("1", "getLinks harvest, portal 1m UTF-8, whole process", mine * 1e3, node * 1e3, "Node.js", "ms")
    bench.row("1", "getLinks harvest, portal 1m UTF-8, whole process", mine * 1e3, soup * 1e3,
              "BeautifulSoup+lxml", "ms")
    growth(bench, "getLinks harvest, portal", [ours[f"harvest/portal-{label}"]["seconds"] for label in SIZES],
           [bench.page(f"portal-{label}-utf8.html").stat().st_size for label in SIZES])
    # The RegExp object alone on the link pattern (issue 2).
    page = bench.page("portal-1m-utf8.html")
    node = bench.node("linkpattern", page)
    size = page.stat().st_size / 1e6
    mine = ours["regexp/link-pattern/portal-1m"]["seconds"]
    bench.row("issue 2", "RegExp Execute, link pattern, portal 1m", size / mine, size / node["seconds"], "Node.js",
              "MB/s", higher_is_better=True)


def distinct_hosts_case(bench, cpu):
    """The taken-hosts rule on a page of 150,000 hosts, each accepted once."""
    ours = bench.google_benchmark("bench_link_harvest", "harvest/distinct-hosts", repetitions=5, cpu=cpu)
    result = ours["harvest/distinct-hosts-150k"]
    if int(result["links"]) != DISTINCT_HOSTS:
        raise RuntimeError(f"the harvest of {DISTINCT_HOSTS} distinct hosts accepted {result['links']}")
    bench.row("1", f"getLinks harvest, {DISTINCT_HOSTS:,} distinct hosts, all accepted", result["seconds"] * 1e3,
              DISTINCT_HOSTS_LIMIT_MS, "limit", "ms")


def growth(bench, what, seconds, sizes):
    """Time per byte at 10 MB over time per byte at 100 KB: 1.0 is linear."""
    ratio = (seconds[-1] / sizes[-1]) / (seconds[0] / sizes[0])
    bench.rows.append({"case": "growth", "what": f"{what}, 100k to 10m, time per byte", "ours": ratio, "peer": None,
                       "peer_name": "", "unit": "x", "ratio": None})


def callgrind_case(bench):
    print("bench: case 1, callgrind instructions per byte", file=sys.stderr)
    page = bench.page("portal-1m-utf8.html")
    with tempfile.TemporaryDirectory() as scratch:
        result = bench.run(["valgrind", "--tool=callgrind", "--collect-atstart=no",
                            "--toggle-collect=*measuredHarvest*", f"--callgrind-out-file={scratch}/callgrind.out",
                            bench.bin / "bench_harvest_once", "--warm", page, DOMAIN])
    collected = re.search(r"Collected : (\d+)", result.stderr)
    if not collected:
        raise RuntimeError("callgrind printed no count:\n" + result.stderr)
    per_byte = int(collected.group(1)) / page.stat().st_size
    bench.row("1", "getLinks harvest, portal 1m, callgrind instructions per byte", per_byte, INSTRUCTIONS_GOAL,
              "limit", "instr/B")


def worst_cases(bench):
    print("bench: the worst cases", file=sys.stderr)
    ours = bench.google_benchmark("bench_link_harvest", "worst/", repetitions=3)
    for kind in ("nohref", "unclosed"):
        for label in SIZES:
            mine = ours[f"worst/{kind}-{label}"]["seconds"]
            bench.rows.append({"case": "worst", "what": f"harvest, {kind} {label}", "ours": mine * 1e3, "peer": None,
                               "peer_name": "", "unit": "ms", "ratio": None})
        growth(bench, f"harvest, {kind}", [ours[f"worst/{kind}-{label}"]["seconds"] for label in SIZES],
               [bench.page(f"worst-{kind}-{label}.html").stat().st_size for label in SIZES])
    mine = ours["worst/linkatend-64m"]["seconds"]
    bench.rows.append({"case": "worst", "what": "harvest, linkatend 64m (one link found)", "ours": mine * 1e3,
                       "peer": None, "peer_name": "", "unit": "ms", "ratio": None})
    # For scale: Node.js on the sizes it finishes in seconds (its engine
    # backtracks over the rest of the page on both).
    for name in ("worst-nohref-1m", "worst-unclosed-100k"):
        page = bench.page(f"{name}.html")
        try:
            node = bench.whole_process(["node", ROOT / "src/links/testdata/link_harvest.js", page, DOMAIN], runs=1)
        except subprocess.TimeoutExpired:
            bench.note(f"Node.js did not finish {name} within {NODE_LIMIT_SECONDS} s")
            continue
        mine = bench.whole_process([bench.bin / "bench_harvest_once", page, DOMAIN], runs=3)
        bench.row("worst", f"harvest, {name.removeprefix('worst-')}, whole process", mine * 1e3, node * 1e3,
                  "Node.js", "ms")


def bianma_case(bench):
    print("bench: case 2, bianma on 10 MB of GBK", file=sys.stderr)
    ours = bench.google_benchmark("bench_bianma", ".")
    page = bench.page("portal-10m-gbk.html")
    size = page.stat().st_size / 1e6
    node = bench.node("decode", page, "gbk")
    mine = size / ours["bianma/gbk-10m"]["seconds"]
    bench.row("2", "bianma, 10 MB GBK", mine, size / node["seconds"], "Node.js TextDecoder", "MB/s",
              higher_is_better=True)
    bench.row("2", "bianma, 10 MB GBK", mine, size / ours["iconv/gbk-10m"]["seconds"], "iconv alone", "MB/s",
              higher_is_better=True)


def http_cases(bench, nginx, client_cpu):
    print("bench: case 3 and getLinks pages per second, against nginx", file=sys.stderr)
    env = dict(bench.env, TEVRAK_BENCH_ORIGIN=nginx.origin)
    ours = bench.google_benchmark("bench_http", ".", env=env, min_time=0.5, cpu=client_cpu)
    calls = 1 / ours["gethtml/portal-100k"]["seconds"]
    bench.row("3", "getHTML calls per second, 100 KB page, nginx", calls, 1 / ours["curl/portal-100k"]["seconds"],
              "libcurl, one reused handle", "calls/s", higher_is_better=True)
    # The exchange layer under getHTML on its own: what the request object,
    # the charset detection and the decoding add is the gap between the rows.
    bench.row("3", "the HTTP exchange alone, 100 KB page, nginx", 1 / ours["exchange/portal-100k"]["seconds"],
              1 / ours["curl/portal-100k"]["seconds"], "libcurl, one reused handle", "calls/s", higher_is_better=True)
    node = bench.node("getlinks", nginx.origin, DOMAIN, cpu=client_cpu)
    pages = 1 / ours["getlinks/portal-1m-gbk"]["seconds"]
    bench.row("issue 4", "getLinks pages per second, 1 MB GBK home page, nginx", pages, 1 / node["seconds"],
              on_cpu("Node.js", client_cpu) + ", nginx on its own CPU", "pages/s", higher_is_better=True)


API_DOMAIN = "www.hao-portal.cn"  # nginx answers it with the 100 KB UTF-8 page
API_SECONDS = 8
API_RUNS = 5
API_CONNECTIONS = 64
API_SERVER_CPUS = 5  # the CPUs that both servers get, one Node.js process for each
API_P99_LIMIT_MS = 15
API_PER_CPU_GOAL = 1.5  # times the Node.js cluster's requests per CPU-second


def wait_for_port(port, process, what):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"{what} did not start")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"{what} did not listen within 20 s")


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def process_tree_cpu_seconds(pid):
    """User and system time of a process and of its children now alive."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    pending = [pid]
    while pending:
        current = pending.pop()
        try:
            fields = Path(f"/proc/{current}/stat").read_text().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime and stime
            pending += [int(child) for child in Path(f"/proc/{current}/task/{current}/children").read_text().split()]
        except (OSError, ValueError):
            continue  # gone meanwhile
    return total / ticks


def wrk_milliseconds(text):
    number, unit = re.fullmatch(r"([\d.]+)(us|ms|s|m)", text).groups()
    return float(number) * {"us": 1e-3, "ms": 1.0, "s": 1e3, "m": 6e4}[unit]


def wrk_run(port, script, cpu, server):
    """Requests per second, requests per CPU-second of the server (its
    processes together) and the 99th percentile of the latency in ms."""
    before = process_tree_cpu_seconds(server.pid)
    result = subprocess.run(pinned(cpu, ["wrk", "-t", "2", "-c", str(API_CONNECTIONS), "-d", f"{API_SECONDS}s",
                                         "--timeout", "30s", "--latency", "-s", script,
                                         f"http://127.0.0.1:{port}/api/call"]),
                            capture_output=True, text=True, timeout=API_SECONDS + 60)
    cpu_seconds = process_tree_cpu_seconds(server.pid) - before
    if result.returncode != 0 or "Non-2xx" in result.stdout or "Socket errors" in result.stdout:
        raise RuntimeError("wrk failed or saw errors:\n" + result.stdout + result.stderr)
    requests = int(re.search(r"(\d+) requests in", result.stdout).group(1))
    per_second = float(re.search(r"Requests/sec:\s+([\d.]+)", result.stdout).group(1))
    p99 = wrk_milliseconds(re.search(r"^\s+99%\s+(\S+)", result.stdout, re.MULTILINE).group(1))
    return per_second, requests / cpu_seconds if cpu_seconds > 0 else None, p99


def api_cpus(server_cpu, client_cpu):
    """The CPUs both API servers run on: up to API_SERVER_CPUS of those
    that nginx and wrk do not use."""
    free = [c for c in sorted(os.sched_getaffinity(0)) if c not in (server_cpu, client_cpu)]
    return free[-API_SERVER_CPUS:]


def cpu_list(cpus):
    """"8-12" for 8, 9, 10, 11 and 12; "1,3" for 1 and 3."""
    runs = []
    for cpu in cpus:
        if runs and cpu == runs[-1][1] + 1:
            runs[-1][1] = cpu
        else:
            runs.append([cpu, cpu])
    return ",".join(str(a) if a == b else f"{a}-{b}" for a, b in runs)


def api_case(bench, nginx, server_cpu, client_cpu):
    print("bench: POST /api/call getLinks, tevrak serve beside a Node.js cluster", file=sys.stderr)
    if shutil.which("wrk") is None:
        bench.note("wrk is not installed; the API case is left out")
        return
    body = json.dumps({"method": "getLinks", "args": [API_DOMAIN]})
    folder = Path(tempfile.mkdtemp(prefix="tevrak-bench-api-"))
    script = folder / "post.lua"
    script.write_text(f"wrk.method = \"POST\"\nwrk.body = '{body}'\nwrk.headers[\"Content-Type\"] = \"application/json\"\n")
    env = dict(bench.env, http_proxy=nginx.origin)
    ours_port, node_port = free_port(), free_port()
    # Both servers get the same CPUs, apart from nginx's and wrk's; Node.js
    # runs one process for each of them, and ours its default workers,
    # which hold a connection only while they answer one of its requests.
    cpus = api_cpus(server_cpu, client_cpu)
    listed = cpu_list(cpus)
    pin = (lambda command: ["taskset", "-c", listed, *map(str, command)]) if server_cpu is not None else (lambda c: c)
    processes = max(len(cpus), 1)
    ours = subprocess.Popen(pin([bench.bin / "tevrak", "serve", "--listen", f"127.0.0.1:{ours_port}", "--rate", "0",
                                 "--pages", ROOT / "samplepages"]),
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    node = subprocess.Popen(pin(["node", ROOT / "bench/peers/api_server.js", node_port, nginx.origin, processes]),
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for_port(ours_port, ours, "tevrak serve")
        wait_for_port(node_port, node, "the Node.js API server")
        answers = []
        for port in (ours_port, node_port):
            request = urllib.request.Request(f"http://127.0.0.1:{port}/api/call", data=body.encode(),
                                             headers={"Content-Type": "application/json"})
            with urllib.request.urlopen(request, timeout=30) as response:
                answers.append(json.loads(response.read()))
        if answers[0] != answers[1]:
            raise RuntimeError("tevrak serve and the Node.js server answer getLinks differently")
        # Paired runs, one after the other, each server once warmed up.
        for port, server in ((ours_port, ours), (node_port, node)):
            wrk_run(port, script, client_cpu, server)
        mine, theirs = [], []
        for _ in range(API_RUNS):
            mine.append(wrk_run(ours_port, script, client_cpu, ours))
            theirs.append(wrk_run(node_port, script, client_cpu, node))
    finally:
        stop(ours)
        stop(node)
        shutil.rmtree(folder, ignore_errors=True)

    def median(runs, index):
        values = [run[index] for run in runs if run[index] is not None]
        return statistics.median(values) if values else None

    where = f"CPUs {listed}, as ours" if server_cpu is not None else "unpinned, as ours"
    peer = f"Node.js cluster ({processes} processes, {where})"
    what = f"POST /api/call getLinks, 100 KB page, wrk {API_CONNECTIONS} connections"
    bench.row("issue 27", f"{what}, per CPU-second (goal {API_PER_CPU_GOAL:g}x)", median(mine, 1), median(theirs, 1),
              peer, "requests", higher_is_better=True)
    bench.row("issue 15", what, median(mine, 0), median(theirs, 0), peer, "requests/s", higher_is_better=True)
    bench.row("issue 27", f"{what}, p99 latency", median(mine, 2), median(theirs, 2), peer, "ms")
    bench.row("issue 27", f"{what}, p99 latency", median(mine, 2), API_P99_LIMIT_MS, "limit", "ms")


CPU_PER_PARTNER_LIMIT_MS = 0.5


def audit_case(bench):
    print("bench: case 4, the audit beside its critical path", file=sys.stderr)
    program = bench.bin / "bench_audit"
    if not program.exists():
        bench.note("bench_audit is not built; the audit case is left out")
        return
    # The critical path is the harvest plus the longest lane of calls
    # (calls x answer time / the lane's bound): no audit can be faster, so
    # the ratio is at most 1 and the nearer 1 the better.
    runs = [("4", [], "tevrak audit, {partners} partners, {delay} ms answers"),
            ("issue 13", ["--partners", "5000"], "tevrak audit, {partners} partners, {delay} ms answers, --jobs {jobs}"),
            ("issue 13", ["--sites", "20"], "{sites} sites sharing {partners} partners in one run, {delay} ms answers"),
            # The page fetches the longest lane: each page's robots.txt
            # must come beside it, not after it.
            ("issue 27", ["--jobs", "8", "--service-jobs", "64"],
             "tevrak audit, {partners} partners, {delay} ms answers, --jobs {jobs} --service-jobs {serviceJobs}")]
    for case, arguments, what in runs:
        result = json.loads(bench.run([program, "--json", *arguments], timeout=900).stdout)
        bench.row(case, what.format(partners=result["partners"], delay=result["delayMilliseconds"],
                                    jobs=result["jobs"], sites=result["sites"], serviceJobs=result["serviceJobs"]),
                  result["seconds"], result["criticalPathSeconds"], "critical path", "s")
    # Large audits of quick partners: the runner's own cost shows, in time
    # over the floor and in CPU per partner: user and system time of the
    # audit's process, beside that of the bench web, which bench_audit runs
    # in a process of its own to serve the audit's six requests a partner.
    for partners in (10000, 50000):
        result = json.loads(bench.run([program, "--json", "--partners", str(partners), "--delay", "5"],
                                      timeout=900).stdout)
        bench.row("issue 27", f"tevrak audit, {partners:,} partners, 5 ms answers (goal 1.2x the floor)",
                  result["seconds"], result["criticalPathSeconds"], "critical path", "s")
        bench.row("issue 27", f"CPU per partner, audit of {partners:,} partners (the bench web apart: "
                  f"{result['webCpuMillisecondsPerPartner']:.3f} ms more)",
                  result["auditCpuMillisecondsPerPartner"], CPU_PER_PARTNER_LIMIT_MS, "limit", "ms")
        if partners == 10000:
            bench.row("issue 13", f"peak memory of an audit of {result['partners']} partners (MiB)",
                      result["peakResidentMiB"], None, "", "MiB")


# ---- the link checkers on the audit's web

LINKCHECKERS = ROOT / "bench/peers/linkcheckers"
LINKCHECKER_PARTNERS = 100
LINKCHECKER_DELAY_MS = 100
LINKCHECKER_RUNS = 7
LINKCHECKER_LIMIT_SECONDS = 120


class PeerWeb:
    """bench_peer_web on a free port of 127.0.0.1, serving until its
    standard input closes; counts() gives what it was asked since the last
    call."""

    def __init__(self, bench, cpus):
        command = [bench.bin / "bench_peer_web", "--partners", str(LINKCHECKER_PARTNERS),
                   "--delay", str(LINKCHECKER_DELAY_MS)]
        self.process = subprocess.Popen(pin_to(cpus, command), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.origin = self.process.stdout.readline().strip()
        if not self.origin.startswith("http://127.0.0.1:"):
            self.stop()
            raise RuntimeError("bench_peer_web did not start")
        self.port = int(self.origin.rsplit(":", 1)[1])

    def counts(self):
        with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(f"{self.origin}/counts",
                                                                               timeout=10) as response:
            return json.loads(response.read())

    def stop(self):
        if self.process.stdin:
            self.process.stdin.close()
        try:
            self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def pin_to(cpus, command):
    return command if not cpus else ["taskset", "-c", cpu_list(cpus), *map(str, command)]


def linkchecker_cpus():
    """Two CPUs for the web and two for the client, ours or a peer's, or
    None on a machine of fewer than six."""
    cpus = sorted(os.sched_getaffinity(0))
    return (cpus[-2:], cpus[-4:-2]) if len(cpus) >= 6 else (None, None)


def measured_process(command, env):
    """Runs command to its end: its wall time from start to exit, its user
    and system time, its peak resident memory in MiB and its output."""
    with tempfile.TemporaryFile() as output:
        start = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT)
        timer = threading.Timer(LINKCHECKER_LIMIT_SECONDS, process.kill)
        timer.start()
        try:
            _, status, usage = os.wait4(process.pid, 0)
        finally:
            timer.cancel()
        seconds = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        output.seek(0)
        text = output.read().decode(errors="replace")
    if process.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, command))} exited {process.returncode}:\n{text[-2000:]}")
    return {"seconds": seconds, "cpu": usage.ru_utime + usage.ru_stime, "mib": usage.ru_maxrss / 1024,
            "output": text}


def package_version(name):
    return json.loads((LINKCHECKERS / "node_modules" / name / "package.json").read_text())["version"]


def package_program(name):
    """The file of the package's command, as its bin field names it."""
    folder = LINKCHECKERS / "node_modules" / name
    bin_field = json.loads((folder / "package.json").read_text())["bin"]
    return folder / (bin_field if isinstance(bin_field, str) else bin_field[name])


def checked_requests(name, counts, ours):
    """Raises unless the client asked for the home page and every partner
    page (ours: fetched each with its body and its robots.txt); a short
    description of what it asked, for the table."""
    pages = counts["distinctPagesFetched"] if ours else counts["distinctPagesAsked"]
    if counts["home"] < 1 or pages != LINKCHECKER_PARTNERS or (ours and counts["robots"] != LINKCHECKER_PARTNERS):
        raise RuntimeError(f"{name} did not ask the bench web for every partner page: {counts}")
    methods = ", ".join(f"{count} {method}" for method, count in sorted(counts["methods"].items()))
    return f"{methods} on {counts['connections']} connections"


def linkcheckers_case(bench):
    print("bench: issue 27, the audit without search queries beside two link checkers", file=sys.stderr)
    if not (LINKCHECKERS / "node_modules").is_dir():
        bench.note("the link checkers are not installed (npm ci in bench/peers/linkcheckers); their case is left out")
        return
    web_cpus, client_cpus = linkchecker_cpus()
    env = dict(bench.env)
    hook = LINKCHECKERS / "bench_hosts.cjs"
    web = PeerWeb(bench, web_cpus)
    try:
        start = f"http://bench-home.example:{web.port}/"
        clients = {
            "ours": [bench.bin / "bench_audit", "--no-search", "--web", web.origin, "--partners",
                     str(LINKCHECKER_PARTNERS), "--delay", str(LINKCHECKER_DELAY_MS), "--json"],
            "linkinator": ["node", "--require", hook, package_program("linkinator"), start],
            "broken-link-checker": ["node", "--require", hook, package_program("broken-link-checker"), start],
        }
        runs = {name: [] for name in clients}
        asked, spreads = {}, {name: [] for name in clients}
        # A first run of each warms the caches; then paired runs, each
        # client once a round, the order turning so that none always
        # follows another.
        names = list(clients)
        for round_number in range(LINKCHECKER_RUNS + 1):
            order = names[round_number % len(names):] + names[:round_number % len(names)]
            for name in order:
                result = measured_process(pin_to(client_cpus, clients[name]), env)
                counts = web.counts()
                asked[name] = checked_requests(name, counts, name == "ours")
                if name == "ours":
                    result["inProcess"] = json.loads(result["output"])
                elif name == "linkinator" and f"scanned {LINKCHECKER_PARTNERS + 1} links" not in result["output"]:
                    raise RuntimeError(f"linkinator did not scan every link:\n{result['output'][-2000:]}")
                if round_number > 0:
                    runs[name].append(result)
                    spreads[name].append(counts["askedAfterHomeMs"])
    finally:
        web.stop()

    def median(name, key):
        return statistics.median(run[key] for run in runs[name])

    where = f"CPUs {cpu_list(client_cpus)}, as ours" if client_cpus else "unpinned, as ours"
    # Ours also fetches each partner's robots.txt and reads the page for the
    # link back; the checkers ask for each page's head alone.
    what = f"audit, no search queries, {LINKCHECKER_PARTNERS} partners x {LINKCHECKER_DELAY_MS} ms, whole process"
    for peer in ("linkinator", "broken-link-checker"):
        peer_name = f"{peer} {package_version(peer)} (1 Node.js process, {where}; {asked[peer]})"
        bench.row("issue 27", f"{what} (goal 1x)", median("ours", "seconds"), median(peer, "seconds"), peer_name, "s")
        bench.row("issue 27", "the same, CPU time (user and system)", median("ours", "cpu"), median(peer, "cpu"), peer,
                  "s")
        bench.row("issue 27", "the same, peak memory", median("ours", "mib"), median(peer, "mib"), peer, "MiB")
    # How soon each client asks for the partners once it has the home page:
    # the first request, the middle one and the last (ours: pages and
    # robots.txt of both rounds of page workers, at --jobs below 100).
    bench.note("requests for the partners after the home page's answer, medians of the first, middle and last, ms: " +
               "; ".join(f"{name} " + " / ".join(f"{statistics.median(run[i] for run in spreads[name]):.0f}"
                                                 for i in range(3)) for name in clients))
    inside = [run["inProcess"] for run in runs["ours"]]
    bench.row("issue 27", f"the same audit by its own clock ({asked['ours']})",
              statistics.median(run["seconds"] for run in inside), inside[0]["criticalPathSeconds"],
              "critical path", "s")


def scale_out_case(bench):
    print("bench: issue 27, the audit through Redis on one worker and on four", file=sys.stderr)
    program = bench.bin / "bench_scale_out"
    if not program.exists():
        bench.note("bench_scale_out is not built; the scale-out case is left out")
        return
    if shutil.which("redis-server") is None:
        bench.note("redis-server is not installed; the scale-out case is left out")
        return
    result = json.loads(bench.run([program, "--json", "--tevrak", bench.bin / "tevrak"], timeout=3600).stdout)
    jobs, service_jobs = result["jobs"], result["serviceJobs"]
    # Every process runs unpinned on the same CPUs, the web and Redis too.
    where = f"every process on the same {os.cpu_count()} CPUs, unpinned"
    what = (f"tevrak audit --redis, {result['partners']} partners, {result['delayMilliseconds']} ms answers, "
            f"--jobs {jobs} --service-jobs {service_jobs}: 4 worker processes (goal 3.5x)")
    bench.row("issue 27", what, result["fourWorkersSeconds"], result["oneWorkerSeconds"],
              f"1 worker process, the same options; {where}", "s")
    bench.row("issue 27", "the same 4 workers beside a local audit (goal 2.5x)", result["fourWorkersSeconds"],
              result["localSeconds"], f"1 local audit process, the same options; {where}", "s")
    bench.row("issue 27", f"the same on 1 worker, Redis {result['redisMillisecondsPerTask']:.3f} ms per task of "
              f"{result['tasks']}", result["oneWorkerSeconds"], result["localSeconds"],
              f"1 local audit process, the same options", "s")
    bench.row("issue 27", "most queries in flight at a search stand-in, any run (limit --service-jobs)",
              result["mostInFlightOfAll"], service_jobs, "--service-jobs", "queries")
    if result["speedup"] < 3.5:
        bench.note(f"four workers are {result['speedup']:.2f}x one, short of 3.5x")
    if result["speedupOverLocal"] < 2.5:
        bench.note(f"four workers are {result['speedupOverLocal']:.2f}x a local audit, short of 2.5x "
                   f"(the search floor at --service-jobs {service_jobs} is {result['searchFloorSeconds']:.2f} s)")
    if result["mostInFlightOfAll"] > service_jobs:
        bench.note(f"a search stand-in had {result['mostInFlightOfAll']} queries in flight, "
                   f"above --service-jobs {service_jobs}: {result['mostInFlight']}")


def history_case(bench):
    print("bench: case 14, the audit history", file=sys.stderr)
    program = bench.bin / "bench_history"
    if not program.exists():
        bench.note("bench_history is not built; the history case is left out")
        return
    with tempfile.TemporaryDirectory() as folder:
        history = Path(folder) / "history.sqlite"
        result = json.loads(bench.run([program, "--json", "--history-file", history], timeout=600).stdout)
        bench.row("14", f"recording an audit of {result['partners']} partners, beside the audit on a local web",
                  result["recordSeconds"], result["auditSeconds"], "the audit", "s")
        if result["recordSeconds"] > max(0.05 * result["auditSeconds"], 0.05):
            bench.note("recording an audit costs more than 5% of the audit and more than 50 ms")
        env = dict(bench.env, XDG_DATA_HOME=folder)
        command = [bench.bin / "tevrak", "history", "bench-home.example", "--db", history]
        bench.run(command, env=env)  # the first run pays for opening the files cold
        times = []
        for _ in range(15):
            start = time.perf_counter()
            bench.run(command, env=env)
            times.append(time.perf_counter() - start)
        seconds = statistics.median(times)
        bench.row("14", f"tevrak history on {result['audits']} audits of {result['partnersPerListedAudit']} partners, "
                  "whole process", seconds, 0.1, "the 100 ms goal", "s")
        charts = bench.bin / "bench_charts"
        if not charts.exists():
            bench.note("bench_charts is not built; the charts' rows are left out")
            return
        drawn = json.loads(bench.run([charts, "--json", "--history-file", history], timeout=600).stdout)
        bench.row("issue 28", f"drawing the site's and a partner's charts of {drawn['audits']} audits of "
                  f"{drawn['partners']} partners", drawn["drawSeconds"], 0.1, "the 100 ms goal", "s")
        bench.row("issue 28", f"reading the series of {drawn['readAudits']} audits from the history and drawing "
                  "the site's chart", drawn["readAndDrawSeconds"], 0.1, "the 100 ms goal", "s")
        if drawn["drawSeconds"] > 0.1:
            bench.note("drawing the charts of 1,000 audits takes more than 100 ms")


def check_equal_harvests(bench):
    """Ours and Node's harvest must be the same on every generated page."""
    print("bench: ours and Node's harvests on every generated page", file=sys.stderr)
    pages = [(f"portal-{label}-{charset}.html", "gbk" if charset == "gbk" else None)
             for label in SIZES for charset in ("utf8", "gbk")]
    # Node.js backtracks over the rest of the page on the larger worst
    # cases, for minutes; those are compared in the test at sizes it manages.
    pages += [(f"worst-{name}.html", None) for name in ("nohref-100k", "nohref-1m", "unclosed-100k", "linkatend-64m")]
    compared = 0
    for name, charset in pages:
        page = bench.page(name)
        extra = [charset] if charset else []
        try:
            node = bench.run(["node", ROOT / "src/links/testdata/link_harvest.js", page, DOMAIN, *extra],
                             timeout=NODE_LIMIT_SECONDS).stdout
        except subprocess.TimeoutExpired:
            bench.note(f"equality: Node.js did not finish {name} within {NODE_LIMIT_SECONDS} s; not compared")
            continue
        ours = bench.run([bench.bin / "bench_harvest_once", page, DOMAIN, *extra]).stdout
        if json.loads(ours) != json.loads(node):
            raise RuntimeError(f"ours and Node's harvests differ on {name}")
        compared += 1
    bench.note(f"equality: ours and Node's harvests are identical on {compared} of {len(pages)} generated pages")


# ---- output

def format_number(value):
    if value is None:
        return "-"
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 10:
        return f"{value:.1f}"
    return f"{value:.2f}"


def print_table(bench):
    headers = ["case", "what", "unit", "ours", "peer", "peer figure", "ratio"]
    lines = [[row["case"], row["what"], row["unit"], format_number(row["ours"]), row["peer_name"] or "-",
              format_number(row["peer"]), "-" if row["ratio"] is None else f"{row['ratio']:.2f}x"]
             for row in bench.rows]
    widths = [max(len(headers[i]), *(len(line[i]) for line in lines)) for i in range(len(headers))]
    right = {3, 5, 6}

    def render(cells):
        return "  ".join(cell.rjust(widths[i]) if i in right else cell.ljust(widths[i])
                         for i, cell in enumerate(cells))

    print(render(headers))
    print("  ".join("-" * width for width in widths))
    for line in lines:
        print(render(line))
    print("\nratio: how many times ours is better (faster, or more per second) than the peer, same run.")
    for note in bench.notes:
        print(f"note: {note}")


def main():
    if len(sys.argv) != 2:
        print("usage: run_bench.py BUILD", file=sys.stderr)
        return 2
    bench = Bench(sys.argv[1])
    bench.prepare()
    # TEVRAK_BENCH_ONLY=harvest,http,... runs those steps alone (a partial
    # table, for a quick look while working); by default every step runs.
    only = {name for name in os.environ.get("TEVRAK_BENCH_ONLY", "").split(",") if name}

    def wanted(name):
        return not only or name in only

    if wanted("harvest"):
        harvest_cases(bench)
    if wanted("callgrind"):
        callgrind_case(bench)
    if wanted("worst"):
        worst_cases(bench)
    if wanted("bianma"):
        bianma_case(bench)
    if wanted("http") or wanted("api"):
        server_cpu, client_cpu = pinned_pair() or (None, None)
        nginx = Nginx(bench.data, server_cpu)
        try:
            if wanted("http"):
                http_cases(bench, nginx, client_cpu)
            if wanted("api"):
                api_case(bench, nginx, server_cpu, client_cpu)
        finally:
            nginx.stop()
    if wanted("audit"):
        audit_case(bench)
    if wanted("linkcheckers"):
        linkcheckers_case(bench)
    if wanted("scale_out"):
        scale_out_case(bench)
    if wanted("history"):
        history_case(bench)
    if wanted("equality"):
        check_equal_harvests(bench)
    print_table(bench)
    bench.output.mkdir(parents=True, exist_ok=True)
    commit = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "HEAD"], capture_output=True, text=True)
    results = {"commit": commit.stdout.strip(), "time": time.strftime("%Y-%m-%dT%H:%M:%S%z"), "rows": bench.rows,
               "notes": bench.notes}
    (bench.output / "results.json").write_text(json.dumps(results, indent=2, ensure_ascii=False) + "\n")
    print(f"\nwritten: {bench.output / 'results.json'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
