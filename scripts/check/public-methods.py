#!/usr/bin/env python3
"""Counts the public member functions of every class and struct in a source folder and prints
those over the limit, so that a class that does too many things shows before it grows further.

What counts: each member function declared (or defined inline) in a public section of the class
body, signals and public slots included; a struct's members before any access label are public.
Each overload counts, a const and a non-const twin are two, static member functions count.
Not counted: constructors, the destructor, functions declared "= delete", copy and move
assignment (operator=), friend declarations, data members (a std::function member is data),
type aliases, enums and nested types. A nested class or struct is counted on its own, named
Outer::Inner. Classes in headers and in source files count alike.

Usage: scripts/check/public-methods.py [source folder, default src/measurement] [--limit N, default
20] [--all]. Prints "name: count (file)" for every class over the limit (every class with --all),
largest first; the exit status is 1 when a class is over the limit.
"""
import os
import re
import sys

ACCESS = re.compile(r"^\s*(public|private|protected|signals|Q_SIGNALS)\s*(Q_SLOTS|slots)?\s*:(?!:)", re.M)
LONE_MACRO = re.compile(r"^\s*Q_[A-Z_]+\s*(\([^;]*\))?\s*$")
CLASS_HEAD = re.compile(r"(?<!enum )\b(class|struct)\s+(?:\w+\s+)*?(\w+(?:::\w+)*)\s*(?:final\s*)?(?::(?!:)[^;{]*)?\{")


def strip_comments_and_strings(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(\\.|[^'\\\n])*'", "''", text)


def matching_brace(text, i):
    """The index just past the brace that closes the one at i."""
    depth = 0
    while i < len(text):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
        if depth == 0:
            break
    return i


def without_angles(s):
    previous = None
    while previous != s:
        previous = s
        s = re.sub(r"<[^<>;{}]*>", "", s)
    return s


def function_name(statement):
    """The name of the member function a statement at the class's top level declares, or None."""
    s = " ".join(statement.split())
    if not s or s.startswith(("friend ", "using ", "typedef ", "enum ", "Q_", "template <>")):
        return None
    s = re.sub(r"^(template\s*<[^;{]*?>\s*)+", "", s) if s.startswith("template") else s
    s = re.sub(r"\bQ_INVOKABLE\b\s*", "", s)
    op = re.search(r"\boperator\b\s*(\(\)|[^\s(]+|\s+\w[\w\s:*&<>]*?)\s*\(", s)
    if op:
        return "operator" + op.group(1).strip()
    s = without_angles(s)
    paren, equals = s.find("("), re.search(r"(?<![=!<>])=(?!=)", s)
    if paren < 0 or (equals and equals.start() < paren):
        return None
    m = re.search(r"(~?\w+)\s*$", s[:paren])
    return m.group(1) if m else None


def public_functions(kind, name, body):
    """The public member functions of one class body (nested bodies are their own classes)."""
    public = kind == "struct"
    found = []
    depth, statement, i = 0, "", 0
    lines = [l for l in body.splitlines() if not LONE_MACRO.match(l)]
    text = "\n".join(lines)
    while i < len(text):
        if depth == 0 and (i == 0 or text[i - 1] == "\n"):
            a = ACCESS.match(text, i)
            if a:
                public = a.group(1) in ("public", "signals", "Q_SIGNALS")
                statement = ""
                i = a.end()
                continue
        ch = text[i]
        if ch == "{":
            if depth == 0:
                consider(statement, public, name, found)
                statement = ""
            depth += 1
        elif ch == "}":
            depth -= 1
            if depth == 0:
                statement = ""
        elif depth == 0:
            if ch == ";":
                consider(statement, public, name, found)
                statement = ""
            else:
                statement += ch
        i += 1
    return found


def consider(statement, public, name, found):
    if not public or re.search(r"=\s*delete\s*$", statement.strip()):
        return
    f = function_name(statement)
    if not f or f in (name, "~" + name) or f == "operator=":
        return
    found.append(f)


def classes(text):
    """Every class or struct defined in text: (qualified name, kind, body)."""
    out = []

    def walk(segment, outer):
        pos = 0
        while True:
            m = CLASS_HEAD.search(segment, pos)
            if not m:
                return
            open_at = m.end() - 1
            close_at = matching_brace(segment, open_at)
            body = segment[open_at + 1:close_at - 1]
            qualified = outer + "::" + m.group(2) if outer else m.group(2)
            out.append((qualified, m.group(1), body))
            walk(body, qualified)
            pos = close_at

    walk(text, "")
    return out


def main():
    args = sys.argv[1:]
    limit, listing, root = 20, "--all" in args, "src/measurement"
    rest = []
    i = 0
    while i < len(args):
        if args[i] == "--limit":
            limit = int(args[i + 1])
            i += 2
            continue
        if not args[i].startswith("--"):
            rest.append(args[i])
        i += 1
    if rest:
        root = rest[0]
    counts = []
    for top, _, names in os.walk(root):
        for n in sorted(names):
            if not n.endswith((".h", ".cpp")):
                continue
            path = os.path.join(top, n)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = strip_comments_and_strings(f.read())
            for qualified, kind, body in classes(text):
                counts.append((len(public_functions(kind, qualified.split("::")[-1], body)), qualified, path))
    counts.sort(key=lambda c: (-c[0], c[1]))
    over = [c for c in counts if c[0] > limit]
    for count, name, path in counts if listing else over:
        print(f"{name}: {count} ({path})")
    print(f"classes in {root} over {limit} public member functions: {len(over)} of {len(counts)}")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
