#!/usr/bin/env python3
"""The plan of the file-by-file check (file-check.sh): which files are parsed alone, with which
options, and which precompiled headers of library headers they share.

Every source is parsed on its own, and every header alone (included by an empty source), unless a
source includes it first, before anything else: that source's check is the header's. Parsing the
Qt, Eigen, GoogleTest and standard headers again for every file costs nine tenths of the check,
so files whose options differ at most in include folders and in macros no library header reads
share a precompiled header of the library headers they all reach, and those of them that reach
more in common a second one on top of it.
That keeps the check exact as long as the precompiled header holds only headers the file itself
includes before its own first line of code (directly, or through our own headers' includes before
their first line of code): with guarded headers, reading them once more at the top changes
nothing, and a file that misses an include still misses it. Library headers that one of our
headers reads with a macro defined for them alone (#define NAME, the includes, #undef NAME, as
ui/plots/QcpInclude.h reads QCustomPlot's) count as one library header, which the precompiled
header reads the same way. Our own headers never go into a precompiled header; each is parsed
for every file that includes it, and each is checked itself, with a precompiled header of only
what it includes itself.

  file-check-plan.py COMPILE_COMMANDS TOP BUILD COMMANDS_OUT PCH_OUT
writes one line per check to COMMANDS_OUT (the file checked, the folder to run in, the
precompiled header to use or "-", the one that one extends or "-", then the compiler's arguments)
and one line per precompiled header to PCH_OUT (0 for one that extends none, else 1, its header,
its output, the folder, then the compiler's arguments).
TARVEX_FILE_CHECK_ONLY (a regular expression) checks only the files whose path it matches;
TARVEX_FILE_CHECK_PCH=0 parses every file without a precompiled header, TARVEX_FILE_CHECK_CHAINS=0
without the second ones.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import zlib

commands_json, top, build, out, pch_out = sys.argv[1:6]
jobs = int(os.environ.get("TARVEX_JOBS") or os.cpu_count())
only = re.compile(os.environ["TARVEX_FILE_CHECK_ONLY"]) if os.environ.get("TARVEX_FILE_CHECK_ONLY") else None
use_pch = os.environ.get("TARVEX_FILE_CHECK_PCH", "1") != "0"
use_chains = os.environ.get("TARVEX_FILE_CHECK_CHAINS", "1") != "0"

flags_of = {}
entries = []
for entry in json.load(open(commands_json)):
    source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    # Generated sources (moc, rcc, protoc) are not the repository's.
    if not source.startswith(top + "/") or source.startswith(build + "/") or not source.endswith(".cpp"):
        continue
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    # Leave out the cache launcher, the object, the dependency file and the source.
    while args and os.path.basename(args[0]) == "ccache":
        args = args[1:]
    flags, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a in ("-o", "-MT", "-MF"):
            skip = True
        elif a not in ("-c", "-MD", "-MMD", entry["file"], source):
            flags.append(a)
    flags_of[source] = (entry["directory"], [args[0]] + flags)
    entries.append((source, entry["directory"], [args[0]] + flags))


def search_dirs(flags):
    quote, angle = [], []
    k = 0
    while k < len(flags):
        a = flags[k]
        for option, where in (("-iquote", quote), ("-isystem", angle), ("-I", angle)):
            if a == option and k + 1 < len(flags):
                where.append(flags[k + 1])
                k += 1
                break
            if a.startswith(option) and len(a) > len(option):
                where.append(a[len(option):])
                break
        k += 1
    # -I folders come before -isystem ones; within each, the command line's order.
    system = [d for d in angle if "-isystem " + d in " ".join(flags)]
    plain = [d for d in angle if d not in system]
    return quote, plain + system + ["/usr/include/c++/12", "/usr/include/x86_64-linux-gnu/c++/12",
                                    "/usr/include/x86_64-linux-gnu", "/usr/include"]


def ours(path):
    return path.startswith(top + "/")


include_line = re.compile(r'#\s*include\s*([<"])([^>"]+)[>"]\s*$')
prefix_cache = {}


def prefix_includes(path):
    """The includes of a file before its first line of code (an include guard does not count).
    Includes read while a macro is defined for them alone (#define NAME, the includes, #undef NAME)
    are one entry: ("#define", NAME, [their includes])."""
    if path in prefix_cache:
        return prefix_cache[path]
    text = re.sub(r"/\*.*?\*/", " ", open(path, errors="replace").read(), flags=re.S)
    found, guard_open, seen_any, wrapped = [], False, False, None
    for line in text.splitlines():
        line = line.split("//", 1)[0].strip()
        if not line:
            continue
        if guard_open:
            guard_open = False
            if re.match(r"#\s*define\s+\w+\s*$", line):
                continue
            break
        if wrapped is not None:
            m = include_line.match(line)
            if m:
                wrapped[2].append((m.group(1), m.group(2)))
                continue
            if re.match(r"#\s*undef\s+%s\s*$" % wrapped[1], line) and wrapped[2]:
                found.append(wrapped)
                wrapped = None
                continue
            break
        if re.match(r"#\s*pragma\s+once\s*$", line):
            continue
        if not seen_any and re.match(r"#\s*ifndef\s+\w+\s*$", line):
            seen_any = guard_open = True
            continue
        m = re.match(r"#\s*define\s+(\w+)\s*$", line)
        if m:
            seen_any = True
            wrapped = ("#define", m.group(1), [])
            continue
        m = include_line.match(line)
        if not m:
            break
        seen_any = True
        found.append((m.group(1), m.group(2)))
    prefix_cache[path] = found
    return found


def wrapper(name, headers):
    """A header of the build folder that reads the library headers with the macro defined for
    them alone, as the file that does so reads them: it stands for them as one library header."""
    text = "#define %s\n%s#undef %s\n" % (name, "".join('#include "%s"\n' % h for h in headers), name)
    path = os.path.join(build, "file-check-pch", "wrapped-%s-%08x.h" % (name, zlib.crc32(text.encode())))
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as h:
            h.write(text)
    return path


# Where each name is found, by the folders searched: most checks search the same folders for the
# same names, and looking them up again took a fifth of the plan's own time.
resolved = {}


def resolve(kind, name, current, dirs):
    quote, angle = dirs
    folders = tuple([os.path.dirname(current)] + quote if kind == '"' else []) + tuple(angle)
    key = (name, folders)
    if key not in resolved:
        resolved[key] = None
        for folder in folders:
            path = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(path):
                resolved[key] = path
                break
    return resolved[key]


def library_roots(path, dirs, seen=None):
    """The library headers a file reaches through its include prefix and our headers' prefixes,
    in the order it includes them; it stops at an include it cannot find."""
    seen = set() if seen is None else seen
    if path in seen:
        return []
    seen.add(path)
    roots = []
    for kind, name, *wrapped in prefix_includes(path):
        if kind == "#define":
            # Only library headers: our own never go into a precompiled header.
            headers = [resolve(k, n, path, dirs) for k, n in wrapped[0]]
            if None in headers or any(ours(h) for h in headers):
                break
            found = wrapper(name, headers)
            if found not in roots:
                roots.append(found)
            continue
        found = resolve(kind, name, path, dirs)
        if found is None:
            break
        if ours(found):  # the repository's own headers and the generated ones of the build folder
            roots += [r for r in library_roots(found, dirs, seen) if r not in roots]
        elif found not in roots:
            roots.append(found)
    return roots


def first_include(source, flags):
    """The header a source includes before anything else, when its first directive is an include."""
    text = re.sub(r"/\*.*?\*/", " ", open(source, errors="replace").read(), flags=re.S)
    for line in text.splitlines():
        line = line.split("//", 1)[0].strip()
        if not line:
            continue
        m = re.match(r'#\s*include\s*"([^"]+)"', line)
        if not m:
            return None
        folders = [os.path.dirname(source)] + [a[2:] for a in flags if a.startswith("-I") and len(a) > 2]
        for folder in folders:
            path = os.path.normpath(os.path.join(folder, m.group(1)))
            if os.path.exists(path):
                return path
        return None
    return None


# The checks: (file, folder, flags, arguments after the flags).
checks = []
first_of = {}
for source, directory, flags in entries:
    if only and not only.search(source):
        continue
    first_of[len(checks)] = first_include(source, flags)
    checks.append((source, directory, flags + ["-fsyntax-only"], [source]))
sources = len(checks)


# Each header alone, with the options of its own source (X.cpp beside X.h), else of the source of
# its folder (or of the nearest folder above) whose target sees the most include folders. A header
# that a checked source includes first, before anything else, needs no check of its own where that
# source's check reads nothing before it that the header does not include itself (below).
def richest(folder):
    while folder.startswith(top + "/"):
        found = [v for k, v in flags_of.items() if os.path.dirname(k) == folder]
        if found:
            return max(found, key=lambda v: sum(1 for a in v[1] if a.startswith(("-I", "-isystem"))))
        folder = os.path.dirname(folder)
    return None


alone = []
for folder in ("src", "tests", "bench"):
    for root, dirs, files in os.walk(os.path.join(top, folder)):
        dirs.sort()
        for name in sorted(files):
            header = os.path.join(root, name)
            if not name.endswith(".h") or (only and not only.search(header)):
                continue
            chosen = flags_of.get(header[:-2] + ".cpp") or richest(root)
            if chosen is None:
                continue
            directory, flags = chosen
            # Included by an empty source, as a source that includes it first sees it.
            alone.append((header, directory, flags + ["-fsyntax-only"], ["-x", "c++", "-include", header, "/dev/null"]))

# The library headers each check may have precompiled, and what each of those reads in turn (the
# compiler's own list of the files it includes).
roots_of = [library_roots(c[0], search_dirs(c[2])) if use_pch else [] for c in checks]
alone_roots = [library_roots(c[0], search_dirs(c[2])) if use_pch else [] for c in alone]
# A library header reads the same files whatever target includes it (the targets differ in our
# own include folders and definitions, which no library header reads; our headers' names are
# checked apart): one list each, with the options of the target that sees the most library folders.
def library_options(flags):
    return [a for a in flags if a != "-fsyntax-only"]


closure_jobs = {}
for (file, directory, flags, tail), roots in zip(checks + alone, roots_of + alone_roots):
    for r in roots:
        seen = closure_jobs.get(r)
        if seen is None or flags.count("-isystem") > seen[0].count("-isystem"):
            closure_jobs[r] = (library_options(flags), directory)


def closure(job):
    root, (args, directory) = job
    run = subprocess.run(args + ["-x", "c++", "-M", "-MT", "x", "-include", root, "/dev/null"], cwd=directory,
                         capture_output=True, text=True)
    if run.returncode != 0:
        return root, None
    files = frozenset(os.path.normpath(os.path.join(directory, f))
                      for f in run.stdout.replace("\\\n", " ").split()[1:] if f != "/dev/null")
    return root, files


# The libraries' main headers, by which files are put together (see below): only the few that part
# the tree widely. Finer groups each took a precompiled header of their own (a quarter more processor
# time with twenty-one of them); the second, chained headers part them more cheaply.
ANCHORS = ["QObject", "QWidget", "gtest/gtest.h", "Eigen/Core"]
anchors = []
if use_pch:
    richest_flags, richest_dir = max(((c[2], c[1]) for c in checks + alone), key=lambda v: v[0].count("-isystem"),
                                     default=(None, None))
    for name in ANCHORS if richest_flags else []:
        found = resolve("<", name, "/", search_dirs(richest_flags))
        if found and not ours(found):
            anchors.append(found)
            closure_jobs.setdefault(found, (library_options(richest_flags), richest_dir))

closures = {}
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for root, files in pool.map(closure, closure_jobs.items()):
        closures[root] = files
size_cache = {}


def size(files):
    total = 0
    for f in files:
        if f not in size_cache:
            size_cache[f] = os.path.getsize(f) if os.path.exists(f) else 0
        total += size_cache[f]
    return total


# Parse time in bytes of headers read: building a precompiled header costs about one and a half
# parses of its headers, loading one about as much as parsing 30 kB of headers (measured on this
# tree: the plan with these figures took the least processor time of those tried).
BUILD, LOAD = 1.5, 30_000
# How many of a group's library headers are tried as the line along which to split it.
WIDTH = 8


def reach_of(roots):
    return frozenset().union(*(closures[r] for r in roots if closures.get(r) is not None))


# The macros of our own definitions (-DNAME) that a library header reads. The others change
# nothing in the library headers, so files whose options differ only in them share one
# precompiled header, built without them (a file's own definitions then come on its command line).
defined = {a[2:].split("=", 1)[0] for c in checks + alone for a in c[2] if a.startswith("-D") and len(a) > 2}
read_by_libraries = set()
if defined and use_pch:
    macro = re.compile(r"\b(%s)\b" % "|".join(map(re.escape, sorted(defined))))
    for f in frozenset().union(*(c for c in closures.values() if c is not None)):
        try:
            read_by_libraries.update(macro.findall(open(f, errors="replace").read()))
        except OSError:
            pass


def pch_options(flags):
    """A file's options as its precompiled header is built with them."""
    return [a for a in flags if a != "-fsyntax-only" and
            not (a.startswith("-D") and a[2:].split("=", 1)[0] not in read_by_libraries)]


def pch_key(flags):
    """The options a precompiled header must share with its files: all but the include folders."""
    kept, k = [], 0
    flags = pch_options(flags)
    while k < len(flags):
        if flags[k] in ("-I", "-isystem", "-iquote"):
            k += 2
            continue
        if not flags[k].startswith(("-I", "-isystem", "-iquote")):
            kept.append(flags[k])
        k += 1
    return tuple(kept)


# Every library header by the order in which the files first include it, so that a precompiled
# header includes them as the files do.
rank = {}
for roots in roots_of + alone_roots:
    for r in roots:
        rank.setdefault(r, len(rank))
candidates = [r for r in rank if closures.get(r) is not None]
# Files of one target (of options alike but for the include folders) that read the same of the
# libraries' main headers share one precompiled header: every library header all of them read whole.
anchors = [a for a in anchors if closures.get(a) is not None]
# Every header is a candidate for a check alone: a source's check stands for its first header's
# only where the source reads nothing before the header that the header does not read itself.
sources_count = len(checks)
first_header_of = dict(first_of)
checks += alone
roots_of += alone_roots
reach = [reach_of(r) for r in roots_of]
groups = {}
for i, (file, directory, flags, tail) in enumerate(checks):
    if not reach[i]:
        continue
    key = frozenset(a for a in anchors if closures[a] <= reach[i])
    groups.setdefault((pch_key(flags), key), []).append(i)


class Shared:
    def __init__(self, key, items):
        self.key, self.items = key, list(items)
        common = frozenset.intersection(*(reach[i] for i in items))
        self.roots = [r for r in candidates if r in common and closures[r] <= common]
        self.files = reach_of(self.roots)
        self.size = size(self.files)

    def saving(self):
        return (len(self.items) - BUILD) * self.size - len(self.items) * LOAD


def cost(s):
    """The bytes of library headers the files of s parse, with s's precompiled header and without."""
    alone = sum(size(reach[i]) for i in s.items)
    if not s.roots:
        return alone
    return min(alone, BUILD * s.size + len(s.items) * LOAD + sum(size(reach[i] - s.files) for i in s.items))


def splits(group, fewest):
    """The ways to part a group's files in two along one library header some of them read (the
    WIDTH most promising): those that read all of its files, at least fewest of them, and the rest."""
    counts = {}
    for i in group.items:
        for r in set(roots_of[i]):
            if closures.get(r) is not None and not closures[r] <= group.files:
                counts[r] = counts.get(r, 0) + 1
    for r in sorted(counts, key=lambda r: (-counts[r] * size(closures[r] - group.files), rank[r]))[:WIDTH]:
        inside = [i for i in group.items if closures[r] <= reach[i]]
        if fewest <= len(inside) < len(group.items):
            chosen = set(inside)
            yield inside, [i for i in group.items if i not in chosen]


def refine(s):
    """s, or its files split in two by a library header some of them read, where the two
    precompiled headers of what each part reads in common cost less than the one."""
    whole = cost(s)
    best = None
    for inside, outside in splits(s, 2):
        a, b = Shared(s.key, inside), Shared(s.key, outside)
        split = cost(a) + cost(b)
        if split < whole and (best is None or split < best[0]):
            best = (split, a, b)
    if best is None:
        return [s]
    return refine(best[1]) + refine(best[2])


shared_of = {}
kept = []
for (key, _), items in groups.items():
    if len(items) > 1:
        for s in refine(Shared(key, items)):
            if len(s.items) > 1 and s.roots and s.saving() > 0:
                kept.append(s)
            else:
                shared_of.update((i, None) for i in s.items)
        continue
    shared_of.update((i, None) for i in items)
# A file whose own group is too small joins the largest precompiled header of its target's options
# that holds only files it reads anyway.
by_key = {}
for s in kept:
    by_key.setdefault(s.key, []).append(s)
    for i in s.items:
        shared_of[i] = s
for i in range(len(checks)):
    if shared_of.get(i) is None and reach[i]:
        fits = [s for s in by_key.get(pch_key(checks[i][2]), []) if s.files <= reach[i]]
        if fits:
            s = max(fits, key=lambda s: s.size)
            s.items.append(i)
            shared_of[i] = s

# The headers a source's check stands for.
alone_index = {checks[k][0]: k for k in range(sources_count, len(checks))}
covered = set()
for i, header in first_header_of.items():
    k = alone_index.get(header)
    if k is None:
        continue
    s = shared_of.get(i)
    if s is None or s.files <= reach[k]:
        covered.add(header)
dropped = {alone_index[h] for h in covered}
for s in kept:
    s.items = [i for i in s.items if i not in dropped]
headers = len(checks) - sources_count - len(dropped)



# Within a precompiled header's files, those that read more library headers in common get a second
# one on top of it (clang's chained precompiled headers), which holds only what they add: it costs
# the parse of those headers alone, so much smaller groups pay for it. A chain has two links: clang
# 14 loses a function-like macro of the first link whose name the second uses as a plain name
# (libstdc++'s __N, a variable of its special functions), and a third link would lose more.
class Chained:
    def __init__(self, base, items):
        self.base, self.items = base, list(items)
        common = frozenset.intersection(*(reach[i] for i in items))
        # A header is among the files it reads: testing that first spares most of the
        # comparisons of whole lists.
        self.roots = [r for r in candidates
                      if r in common and closures[r] <= common and not closures[r] <= base.files]
        self.files = base.files | reach_of(self.roots)
        self.size = size(self.files)


def chained_cost(base, c):
    """The bytes of library headers the files of c parse, with c's chained header and without."""
    alone = sum(size(reach[i] - base.files) for i in c.items)
    if not c.roots:
        return alone
    return min(alone, BUILD * (c.size - base.size) + len(c.items) * LOAD +
               sum(size(reach[i] - c.files) for i in c.items))


def refine_chained(base, c):
    whole = chained_cost(base, c)
    best = None
    for inside, outside in splits(c, 1):
        a = Chained(base, inside)
        b = Chained(base, outside) if outside else None
        split = chained_cost(base, a) + (chained_cost(base, b) if b else 0)
        if split < whole and (best is None or split < best[0]):
            best = (split, a, b)
    if best is None:
        return [c]
    return refine_chained(base, best[1]) + (refine_chained(base, best[2]) if best[2] else [])


pch_lines = []
pch_of = {}
fallback_of = {}


def write_pch(roots, items, level, parent):
    n = len(pch_lines)
    header = os.path.join(build, "file-check-pch", "shared-%d.h" % n)
    os.makedirs(os.path.dirname(header), exist_ok=True)
    with open(header, "w") as h:
        h.write("".join('#include "%s"\n' % r for r in roots))
    # Built with the options of the file that sees the most library folders.
    first = max(items, key=lambda i: checks[i][2].count("-isystem"))
    directory, args = checks[first][1], pch_options(checks[first][2])
    chained = ["-include-pch", parent] if parent else []
    pch_lines.append(shlex.join([str(level), header, header + ".pch", directory] + args[:1] + chained +
                                ["-x", "c++-header"] + args[1:] +
                                ["-fpch-instantiate-templates", header, "-o", header + ".pch"]))
    return header + ".pch"


for s in kept:
    if not s.items:
        continue
    base = write_pch(s.roots, s.items, 0, None)
    for i in s.items:
        pch_of[i] = base
    whole = Chained(s, s.items)
    whole.roots, whole.files, whole.size = [], s.files, s.size
    for c in refine_chained(s, whole) if use_chains else []:
        if c.roots and len(c.items) > 1 and chained_cost(s, c) < sum(size(reach[i] - s.files) for i in c.items):
            top = write_pch(c.roots, c.items, 1, base)
            for i in c.items:
                pch_of[i], fallback_of[i] = top, base
lines = []
for i, (file, directory, flags, tail) in enumerate(checks):
    if i in dropped:
        continue
    lines.append(shlex.join([file, directory, pch_of.get(i, "-"), fallback_of.get(i, "-")] + flags + tail))
open(out, "w").write("".join(line + "\n" for line in lines))
open(pch_out, "w").write("".join(line + "\n" for line in pch_lines))
print("== file-by-file check: %d sources, %d headers alone (%d more headers are the first include of a source); "
      "%d files share %d precompiled headers of library headers, %d of them chained to another"
      % (sources, headers, len(covered), len(pch_of), len(pch_lines), len({pch_of[i] for i in fallback_of})))
