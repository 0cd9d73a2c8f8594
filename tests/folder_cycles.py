#!/usr/bin/env python3
"""Fails when a folder of src/ includes a header of a folder that includes it
back, directly or around a longer loop: the folders stay floors, each using
only those below it. A folder's tests (*_test.cpp) stand above it and may use
src/testing, which serves every floor. Prints the folders of each loop found."""
import collections
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
folders = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))
edges = collections.defaultdict(set)
include = re.compile(r'^\s*#\s*include\s+"(\w+)/', re.M)
for folder in folders:
    for path, _, files in os.walk(os.path.join(root, folder)):
        for name in files:
            if not name.endswith((".h", ".cpp", ".in")) or name.endswith("_test.cpp"):
                continue
            with open(os.path.join(path, name), errors="replace") as source:
                for match in include.finditer(source.read()):
                    target = match.group(1)
                    if target != folder and target in folders:
                        edges[folder].add(target)

# Tarjan's strongly connected components: any with two folders or more is a loop.
index, low, stack, on_stack, loops = {}, {}, [], set(), []
def visit(folder):
    index[folder] = low[folder] = len(index)
    stack.append(folder)
    on_stack.add(folder)
    for target in sorted(edges[folder]):
        if target not in index:
            visit(target)
            low[folder] = min(low[folder], low[target])
        elif target in on_stack:
            low[folder] = min(low[folder], index[target])
    if low[folder] == index[folder]:
        component = []
        while True:
            member = stack.pop()
            on_stack.discard(member)
            component.append(member)
            if member == folder:
                break
        if len(component) > 1:
            loops.append(sorted(component))

for folder in folders:
    if folder not in index:
        visit(folder)
for loop in loops:
    print("folders that include each other:", " ".join(loop))
if loops:
    sys.exit(1)
print(f"{len(folders)} folders, {sum(len(t) for t in edges.values())} includes between them, no loop")
