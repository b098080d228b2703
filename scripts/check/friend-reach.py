#!/usr/bin/env python3
"""Counts the friendships among the widget classes and how often a friend reaches the private state
of the class that befriends it.

A friend declaration counts when it stands in a header under src/ui and names a class or struct
whose name does not end in "Probe" or "Checks" (the tests' probes are the friends that stay).
A reach is one use, in the friend's own code (its class body and the bodies, initialisers
included, of its member functions defined elsewhere), of a private or protected member of the
befriending class through an object: ".name", "->name" or "::name" (a name the class also declares
public does not count). Usage: scripts/check/friend-reach.py [source folder, default src] [--list]
[--none]; with --none the exit status is 1 while any such friend remains.
"""
import os
import re
import sys

TEST_FRIEND = re.compile(r"(Probe|Checks)$")
FRIEND = re.compile(r"^\s*friend\s+(class|struct)\s+(\w+)\s*;")
ACCESS = re.compile(r"^\s*(public|private|protected)\s*(Q_SLOTS|slots)?\s*:")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def class_body(text, name):
    m = re.search(r"\b(class|struct)\s+" + name + r"\b[^;{]*\{", text)
    if not m:
        return None, None
    depth, i = 1, m.end()
    while i < len(text) and depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return m.group(1), text[m.end():i - 1]


def member_names(kind, body):
    """Private and public member names of one class body (nested bodies skipped)."""
    private, public = set(), set()
    section = "private" if kind == "class" else "public"
    depth, statement = 0, ""
    for line in body.splitlines():
        if depth == 0:
            a = ACCESS.match(line)
            if a:
                section = "public" if a.group(1) == "public" else "private"
                line = line[a.end():]
        for ch in line:
            if ch == "{":
                if depth == 0:
                    take(statement, private if section == "private" else public)
                    statement = ""
                depth += 1
            elif ch == "}":
                depth -= 1
            elif depth == 0:
                if ch == ";":
                    take(statement, private if section == "private" else public)
                    statement = ""
                else:
                    statement += ch
        statement += " "
    return private - public


def take(statement, names):
    s = statement.strip()
    if not s or s.startswith(("friend", "using", "typedef", "Q_", "enum", "class ", "struct ")):
        return
    s = re.sub(r"\s*=.*$", "", s) if "(" not in s.split("=")[0] else s
    m = re.search(r"(~?\w+)\s*\(", s)
    if m and not s.startswith(("std::function", "QPointer")):
        names.add(m.group(1))
        return
    m = re.search(r"(\w+)\s*(\[[^\]]*\])?\s*(\{.*)?$", s)
    if m:
        names.add(m.group(1))


def braced(text, start):
    """The text from the brace at or after start to its matching brace."""
    i = text.find("{", start)
    if i < 0:
        return ""
    depth, j = 0, i
    while j < len(text):
        depth += {"{": 1, "}": -1}.get(text[j], 0)
        j += 1
        if depth == 0:
            break
    return text[i:j]


def friend_bodies(files, friend):
    """The friend's own code: its class body and the bodies of its members defined elsewhere."""
    for text in files.values():
        for m in re.finditer(r"\b(class|struct)\s+" + friend + r"\b[^;{]*\{", text):
            yield braced(text, m.end() - 1)
        for m in re.finditer(r"\b" + friend + r"::~?\w+\s*\(", text):
            # The parameter list, then what stands before the body (qualifiers, initialisers).
            depth, j = 0, m.end() - 1
            while j < len(text):
                depth += {"(": 1, ")": -1}.get(text[j], 0)
                j += 1
                if depth == 0:
                    break
            rest = text[j:j + 2000]
            semi, brace = rest.find(";"), rest.find("{")
            if brace >= 0 and (semi < 0 or brace < semi or rest[:brace].lstrip().startswith(":")):
                yield text[j:j + brace] + braced(text, j + brace)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    listing = "--list" in sys.argv
    root = args[0] if args else "src"
    files = {}
    for top, _, names in os.walk(root):
        for n in names:
            if n.endswith((".h", ".cpp")):
                path = os.path.join(top, n)
                with open(path, encoding="utf-8", errors="replace") as f:
                    files[path] = strip_comments(f.read())
    friends = []
    for path, text in sorted(files.items()):
        if not path.startswith(os.path.join(root, "ui") + os.sep) or not path.endswith(".h"):
            continue
        for line in text.splitlines():
            m = FRIEND.match(line)
            if m and not TEST_FRIEND.search(m.group(2)):
                friends.append((path, m.group(2)))
    total = 0
    for path, friend in friends:
        text = files[path]
        # The befriending class: the innermost class whose body holds the declaration.
        owner = None
        for m in re.finditer(r"\b(class|struct)\s+(\w+)\b[^;{()]*\{", text):
            kind, body = class_body(text[m.start():], m.group(2))
            if body is not None and re.search(r"friend\s+(class|struct)\s+" + friend + r"\s*;", body):
                owner = (m.group(2), kind, body)
        if not owner:
            continue
        private = member_names(owner[1], owner[2])
        reach = 0
        for text in friend_bodies(files, friend):
            for name in private:
                reach += len(re.findall(r"(\.|->|::)" + re.escape(name) + r"\b", text))
        total += reach
        if listing:
            print(f"{path}: {owner[0]} befriends {friend}: {reach} reaches")
    print(f"friend declarations in {root}/ui (tests' probes aside): {len(friends)}")
    print(f"reaches into a befriending class's private state: {total}")
    return 1 if "--none" in sys.argv[1:] and friends else 0


if __name__ == "__main__":
    sys.exit(main())
