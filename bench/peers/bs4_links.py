#!/usr/bin/python3
"""The BeautifulSoup + lxml peer of the harvest benchmark: the absolute
"http://" links of a page with their texts, as a Python script lists them.
It does not filter hosts; it only lists, which is the least the harvest does.

  bs4_links.py PAGE          median seconds per page, input already in memory
  bs4_links.py --once PAGE   one listing, for the whole-process figure

Prints one JSON object. BENCH_MIN_TIME and BENCH_REPETITIONS as for
node_bench.js; the first repetition is a warm-up and is dropped.
"""
import json
import os
import statistics
import sys
import time

from bs4 import BeautifulSoup


def list_links(text):
    soup = BeautifulSoup(text, "lxml")
    links = []
    for anchor in soup.find_all("a", href=True):
        address = anchor["href"]
        if address[:7].lower() == "http://":
            links.append((address, anchor.get_text()))
    return links


def measure(run, min_time, repetitions):
    per_run = []
    for repetition in range(repetitions + 1):
        count = 0
        start = time.perf_counter()
        while True:
            run()
            count += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_time:
                break
        if repetition > 0:
            per_run.append(elapsed / count)
    return statistics.median(per_run)


def main():
    once = sys.argv[1] == "--once"
    path = sys.argv[2] if once else sys.argv[1]
    with open(path, encoding="utf-8") as page:
        text = page.read()
    if once:
        print(json.dumps({"count": len(list_links(text))}))
        return
    min_time = float(os.environ.get("BENCH_MIN_TIME", "0.2"))
    repetitions = int(os.environ.get("BENCH_REPETITIONS", "5"))
    count = len(list_links(text))
    print(json.dumps({"seconds": measure(lambda: list_links(text), min_time, repetitions), "count": count}))


if __name__ == "__main__":
    main()
