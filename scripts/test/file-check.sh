#!/usr/bin/env bash
# Phase: the file-by-file check. The unity builds (the test script's and the run script's) compile
# each target's sources in batches, where a source that misses an include it needs still compiles
# when an earlier source of its batch made that include; the build of one object per file
# (TARVEX_UNITY=OFF, a developer's build) then fails. This phase parses every source of the
# repository on its own, and every header alone (a header that a source includes first, before
# anything else, is checked alone by that source's check), with the options of its target and without
# precompiled headers, as a build of one object per file compiles them, and fails on any error or
# warning. It parses only (-fsyntax-only): the code generation is the same in both builds and the
# unity build compiles it; parsing alone costs a small part of a compile.
#   file-check.sh            (the build folder is $TARVEX_FILE_CHECK_DIR, default build-files;
#                             TARVEX_FILE_CHECK_ONLY, a Python regular expression, checks only the
#                             files whose path it matches, e.g. those a change touched)
# CXX chooses the compiler (clang++ where installed, else g++), TARVEX_JOBS how many at once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
check="${TARVEX_FILE_CHECK_DIR:-$top/build-files}"
compiler="${CXX:-}"
if [ -z "$compiler" ]; then
  if command -v clang++ >/dev/null 2>&1; then compiler=clang++; else compiler=g++; fi
fi
case "$compiler" in
  *clang*) c_compiler="${compiler/clang++/clang}" ;;
  *) c_compiler="${compiler/g++/gcc}" ;;
esac
# The configuration of a build of one object per file; nothing is compiled in this folder.
cmake -S "$top" -B "$check" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_C_COMPILER="$c_compiler" \
  -DTARVEX_UNITY=OFF -DTARVEX_PCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${lean[@]}" >"$check.configure.log" 2>&1 \
  || { cat "$check.configure.log"; exit 1; }
# The generated headers the sources include: the protocol's message classes (which the moc of
# their target reads too), then the moc and uic output of every target; neither waits for the
# target's libraries, which the build graph would build first.
while read -r proto_out; do
  [ -n "$proto_out" ] || continue
  # protoc's rule has no input but the schema and protoc; its order-only edges would build libraries.
  command=$(ninja -C "$check" -t commands "$proto_out" | grep -m1 protoc)
  sh -c "$command"
done < <(ninja -C "$check" -t targets all | sed -n 's/^\([^:]*\.pb\.h\): CUSTOM_COMMAND$/\1/p' | grep -v "^/")
find "$check" -name AutogenInfo.json -path '*_autogen.dir/*' -print0 |
  xargs -0 -P "$jobs" -I{} sh -c 'cd "$(dirname "$(dirname "$(dirname "$1")")")" && cmake -E cmake_autogen "$1" RelWithDebInfo' _ {} \
  >"$check/autogen.log" 2>&1 || { cat "$check/autogen.log"; exit 1; }
# One line per check: the file checked, the folder to run in, then the compiler's arguments.
list="$check/file-check.commands"
python3 - "$check/compile_commands.json" "$top" "$check" "$list" <<'EOF'
import json, os, shlex, sys
import re
commands, top, build, out = sys.argv[1:5]
only = re.compile(os.environ["TARVEX_FILE_CHECK_ONLY"]) if os.environ.get("TARVEX_FILE_CHECK_ONLY") else None
lines = []
flags_of = {}
for entry in json.load(open(commands)):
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
    flags = [args[0]] + flags + ["-fsyntax-only"]
    flags_of[source] = (entry["directory"], flags)
    if not only or only.search(source):
        lines.append(shlex.join([source, entry["directory"]] + flags + [source]))
sources = len(lines)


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


# A header that a checked source includes first, with nothing before it, is checked alone there.
covered = set()
for source, (directory, flags) in flags_of.items():
    if not only or only.search(source):
        header = first_include(source, flags)
        if header:
            covered.add(header)


# Each other header alone, with the options of its own source (X.cpp beside X.h), else of the
# source of its folder (or of the nearest folder above) whose target sees the most include folders.
def richest(folder):
    while folder.startswith(top + "/"):
        found = [v for k, v in flags_of.items() if os.path.dirname(k) == folder]
        if found:
            return max(found, key=lambda v: sum(1 for a in v[1] if a.startswith(("-I", "-isystem"))))
        folder = os.path.dirname(folder)
    return None


headers = 0
for folder in ("src", "tests", "bench"):
    for root, dirs, files in os.walk(os.path.join(top, folder)):
        dirs.sort()
        for name in sorted(files):
            header = os.path.join(root, name)
            if not name.endswith(".h") or header in covered or (only and not only.search(header)):
                continue
            chosen = flags_of.get(header[:-2] + ".cpp") or richest(root)
            if chosen is None:
                continue
            directory, flags = chosen
            # Included by an empty source, as a source that includes it first sees it.
            lines.append(shlex.join([header, directory] + flags + ["-x", "c++", "-include", header, "/dev/null"]))
            headers += 1
open(out, "w").write("".join(line + "\n" for line in lines))
print("== file-by-file check: %d sources, %d headers alone (%d more headers are the first include of a source)"
      % (sources, headers, len(covered)))
EOF
log="$check/file-check.log"
: >"$log"
status=0
# Each check writes its diagnostics to the log; a check that fails or warns names its file.
tr '\n' '\0' <"$list" | xargs -0 -r -P "$jobs" -n 1 sh -c '
  eval "set -- $1"; file="$1"; dir="$2"; shift 2
  out=$(cd "$dir" && "$@" 2>&1) || { printf "== FAILED %s\n%s\n" "$file" "$out"; exit 0; }
  if [ -n "$out" ]; then printf "== WARNED %s\n%s\n" "$file" "$out"; fi' _ >>"$log" || status=$?
if grep -q '^== \(FAILED\|WARNED\)' "$log"; then
  cat "$log"
  echo "== the file-by-file check failed: $(grep -c '^== FAILED' "$log") file(s) do not compile alone, $(grep -c '^== WARNED' "$log") warn"
  exit 1
fi
[ "$status" = 0 ] || { cat "$log"; exit "$status"; }
echo "== file-by-file check: every source and header compiles alone, without warnings"
