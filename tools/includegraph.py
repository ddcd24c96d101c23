#!/usr/bin/env python3
"""Checks the include graph of src/ between modules.

A module is a .cpp and its .h (src/ppu.cpp and src/ppu.h are "ppu"); module A depends on B when
either file of A includes B's header. The core (src/ without drivers/ and platform/) may hold
include cycles only among the modules of one allowed group below, and never includes a driver or
the platform layer. With --frontend, src/drivers/win and src/platform are checked too: no cycles
at all, and no module includes one of a higher layer.

  tools/includegraph.py [--frontend] [--dot FILE] [--list]

Exit status 0 when the graph keeps the rules, 1 otherwise (each fault printed with its edges).
"""
import argparse
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")

# Folders whose files are parts of one module: included by it only.
PARTS = {"ops": "x6502", "fir": "filter", "palettes": "palette"}

# Cycles the core may keep, each within one group.
CORE_CYCLES = [
    # The chips call each other: the processor and its bus, the sound unit and its output filter,
    # the picture unit and the cartridge layer it fetches through.
    {"x6502", "bus", "sound", "filter", "ppu", "cart"},
]

# Front-end layers, lowest first: a module includes only modules of its own or a lower layer.
# Modules not named here only need to keep out of cycles.
FRONTEND_LAYERS = [
    ["platform/*"],
    ["drivers/win/soundout", "drivers/win/video", "drivers/win/keyboard", "drivers/win/joystick"],
    ["drivers/win/throttle", "drivers/win/hostinput"],
    ["drivers/win/window", "drivers/win/menu", "drivers/win/hotkeys"],
    ["drivers/win/main"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE = (".cpp", ".c", ".h", ".inc")


def module_of(path):
    """The module of a file path relative to src/."""
    head = path.split("/")[0]
    if head in PARTS:
        return PARTS[head]
    return os.path.splitext(path)[0]


def is_core(mod):
    return not mod.startswith(("drivers/", "platform/"))


def read_files(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(SOURCE):
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    files[rel] = f.read()
    return files


def resolve(files, src, inc):
    """The file an include names: beside the includer first, then the include folders."""
    for base in (os.path.dirname(src), "", "platform", "drivers/win"):
        cand = os.path.normpath(os.path.join(base, inc)).replace(os.sep, "/")
        if cand in files:
            return cand
    return None


def build_graph(files):
    """Module edges, each with the file-level includes behind it."""
    edges = {}
    for src, text in files.items():
        for m in INCLUDE.finditer(text):
            dst = resolve(files, src, m.group(1))
            if not dst:
                continue
            a, b = module_of(src), module_of(dst)
            if a != b:
                edges.setdefault(a, {}).setdefault(b, []).append(f"{src} -> {dst}")
    return edges


def strongly_connected(nodes, edges):
    """Tarjan's components of more than one module, over the given nodes only."""
    index, low, stack, onstack, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        # Iterative, so deep graphs never hit the recursion limit.
        work = [(v, iter(sorted(edges.get(v, {}))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        onstack.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in nodes:
                    continue
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    onstack.add(w)
                    work.append((w, iter(sorted(edges.get(w, {})))))
                    advanced = True
                    break
                if w in onstack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    onstack.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                if len(comp) > 1:
                    out.append(sorted(comp))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return out


def describe_cycle(comp, edges):
    lines = [f"  cycle of {len(comp)} modules: {', '.join(comp)}"]
    members = set(comp)
    for a in comp:
        for b in sorted(edges.get(a, {})):
            if b in members:
                lines += [f"    {e}" for e in edges[a][b]]
    return "\n".join(lines)


def layer_of(mod):
    for rank, names in enumerate(FRONTEND_LAYERS):
        for n in names:
            if mod == n or (n.endswith("/*") and mod.startswith(n[:-1])):
                return rank
    return None


def check_core(mods, edges):
    faults = []
    core = {m for m in mods if is_core(m)}
    for comp in strongly_connected(core, edges):
        if not any(set(comp) <= allowed for allowed in CORE_CYCLES):
            faults.append(describe_cycle(comp, edges))
    for a in sorted(core):
        for b in sorted(edges.get(a, {})):
            if not is_core(b):
                faults += [f"  the core includes a driver or the platform: {e}" for e in edges[a][b]]
    return faults


def check_frontend(mods, edges):
    faults = []
    front = {m for m in mods if not is_core(m) and not m.startswith("drivers/common/")}
    for comp in strongly_connected(front, edges):
        faults.append(describe_cycle(comp, edges))
    for a in sorted(front):
        ra = layer_of(a)
        for b in sorted(edges.get(a, {})):
            rb = layer_of(b)
            if ra is not None and rb is not None and rb > ra:
                faults += [f"  a lower layer includes a higher one: {e}" for e in edges[a][b]]
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--frontend", action="store_true",
                    help="also check src/drivers/win and src/platform")
    ap.add_argument("--root", default=ROOT, help="the source folder (default: src/)")
    ap.add_argument("--dot", metavar="FILE", help="write the module graph in Graphviz form")
    ap.add_argument("--list", action="store_true", help="print every cycle, allowed or not")
    args = ap.parse_args()

    files = read_files(args.root)
    edges = build_graph(files)
    mods = {module_of(f) for f in files}

    if args.dot:
        with open(args.dot, "w", encoding="utf-8") as f:
            f.write("digraph includes {\n")
            for a in sorted(edges):
                for b in sorted(edges[a]):
                    f.write(f'  "{a}" -> "{b}";\n')
            f.write("}\n")
    if args.list:
        for comp in strongly_connected(mods, edges):
            print(describe_cycle(comp, edges))

    faults = check_core(mods, edges)
    if args.frontend:
        faults += check_frontend(mods, edges)
    scope = "core and front end" if args.frontend else "core"
    if faults:
        print(f"includegraph: include rules broken in the {scope}:")
        print("\n".join(faults))
        return 1
    print(f"includegraph: {len(mods)} modules; the include rules hold in the {scope}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
