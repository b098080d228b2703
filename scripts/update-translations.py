#!/usr/bin/env python3
"""Collects every translatable text of src/ into resources/translations/*.ts.

lupdate finds tr(), QT_TR_NOOP and QT_TRANSLATE_NOOP with literal texts. Some texts reach
QCoreApplication::translate through a file-local helper instead (a free `tr`/`text` function
with a fixed context, a lambda, or a table macro), which lupdate cannot follow; this script finds
those calls and hands their texts to lupdate in a generated side file, marked for the helper's
context. Existing translations are kept; entries whose text is gone from the sources are dropped.

Usage: scripts/update-translations.py [--lupdate /usr/bin/lupdate]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, 'src')
TS_DIR = os.path.join(ROOT, 'resources', 'translations')
TS_FILES = ['en_US.ts', 'zh_CN.ts', 'zh_TW.ts']

LITERALS = r'((?:"(?:[^"\\\n]|\\.)*"\s*)+)'
# A helper may take a count after the text, handed on as translate()'s n: its texts are plurals.
HELPER_FUNCTION = re.compile(
    r'QString\s+(\w+)\s*\(\s*const\s+char\s*\*\s*(\w+)\s*(?:,\s*int\s+(\w+)\s*(?:=\s*-?\d+\s*)?)?\)\s*'
    r'\{\s*return\s+QCoreApplication::translate\(\s*"(\w+)"\s*,\s*\2\s*'
    r'(?:,\s*(?:nullptr|0|NULL)\s*(?:,\s*\3\s*)?)?\)\s*;\s*\}')
# lupdate does not see a QT_TRANSLATE_NOOP that is itself an argument of a call (translate(), tr()),
# so every one is handed over again in the side file.
TRANSLATE_NOOP = re.compile(r'QT_TRANSLATE_NOOP\(\s*"(\w+)"\s*,\s*' + LITERALS + r'\)')
HELPER_LAMBDA = re.compile(
    r'auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(\s*const\s+char\s*\*\s*(\w+)\s*\)\s*\{[^{}]*?'
    r'QCoreApplication::translate\(\s*"(\w+)"\s*,\s*\2\s*\)')
NOOP_MACRO = re.compile(r'#define\s+(\w+)\(\s*(\w+)\s*\)\s+QT_TRANSLATE_NOOP\(\s*"(\w+)"\s*,\s*\2\s*\)')
FORWARDED_TR = re.compile(
    r'static\s+QString\s+tr\s*\(\s*const\s+char\s*\*\s*(\w+)\s*\)\s*\{\s*return\s+(\w+)::tr\(\s*\1\s*\)')
FUNCTION = re.compile(r'^[A-Za-z][\w:<>\s\*&]*?\b(\w+)\s*\(([^()]*)\)\s*\{', re.M)
DEFINE = re.compile(r'#define\s+(\w+)\(([^)]*)\)((?:[^\n]*\\\n)*[^\n]*)')


def call_arguments(text, start):
    """The top-level arguments of the call whose '(' is at text[start]."""
    args, depth, i, begin = [], 0, start, start + 1
    while i < len(text):
        c = text[i]
        if c == '"' or c == "'":
            i += 1
            while i < len(text) and text[i] != c:
                i += 2 if text[i] == '\\' else 1
        elif c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                args.append(text[begin:i].strip())
                return args
        elif c == ',' and depth == 1:
            args.append(text[begin:i].strip())
            begin = i + 1
        i += 1
    return args


def side_file_texts(path):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    # name -> (context, index of the text argument)
    helpers = {}
    # name -> whether a second argument is a count
    counted = {}
    for m in HELPER_FUNCTION.finditer(text):
        helpers[m.group(1)] = (m.group(4), 0)
        counted[m.group(1)] = m.group(3) is not None
    for m in HELPER_LAMBDA.finditer(text):
        helpers[m.group(1)] = (m.group(3), 0)
    # A class whose tr() hands over to another class's.
    header = os.path.splitext(path)[0] + '.h'
    if os.path.exists(header):
        with open(header, encoding='utf-8') as f:
            for m in FORWARDED_TR.finditer(f.read()):
                helpers['tr'] = (m.group(2), 0)
    for m in NOOP_MACRO.finditer(text):
        helpers[m.group(1)] = (m.group(3), 0)
    # A function that hands one of its text parameters to a helper is a helper too.
    for m in FUNCTION.finditer(text):
        params = [p.strip() for p in m.group(2).split(',')]
        body = text[m.end():text.find('\n}', m.end())]
        for name, (context, _) in list(helpers.items()):
            inner = re.search(r'\b' + name + r'\(\s*(\w+)\s*\)', body)
            if not inner or m.group(1) in helpers:
                continue
            for i, param in enumerate(params):
                if re.fullmatch(r'const\s+char\s*\*\s*' + inner.group(1), param):
                    helpers[m.group(1)] = (context, i)
    # A macro that hands one of its parameters to a helper is a helper too.
    for m in DEFINE.finditer(text):
        params = [p.strip() for p in m.group(2).split(',')]
        for name, (context, _) in list(helpers.items()):
            inner = re.search(r'\b' + name + r'\(\s*(\w+)\s*\)', m.group(3))
            if inner and inner.group(1) in params and m.group(1) not in helpers:
                helpers[m.group(1)] = (context, params.index(inner.group(1)))
    found = [(m.group(1), m.group(2).strip(), False) for m in TRANSLATE_NOOP.finditer(text)]
    for name, (context, index) in helpers.items():
        for m in re.finditer(r'(?<![\w:.>~])' + name + r'\s*\(', text):
            line_start = text.rfind('\n', 0, m.start()) + 1
            line = text[line_start:m.start()]
            if line.lstrip().startswith('#define') or 'untranslated(' in line:
                continue
            args = call_arguments(text, m.end() - 1)
            if len(args) > index and re.fullmatch(LITERALS, args[index] + ' '):
                found.append((context, args[index], counted.get(name, False) and len(args) > index + 1))
    return found


def runtime_contexts():
    """Contexts the program looks texts up in: classes with their own meta-object or tr functions,
    and every context named in a string."""
    contexts = {'QObject'}
    for folder, _, files in os.walk(SRC):
        for name in files:
            if not name.endswith(('.h', '.cpp', '.ui')):
                continue
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                text = f.read()
            if name.endswith('.ui'):
                # A form translates its texts in the context of its class.
                contexts.update(re.findall(r'^\s*<class>(\w+)</class>', text, re.M)[:1])
                continue
            for m in re.finditer(r'\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?::[^{;]*)?\{', text):
                body = text[m.end():m.end() + 400]
                if re.match(r'\s*(?:public:\s*)?Q_(?:OBJECT|GADGET)', body):
                    contexts.add(m.group(1))
            contexts.update(re.findall(r'Q_DECLARE_TR_FUNCTIONS\(\s*(\w+)\s*\)', text))
            contexts.update(re.findall(r'(?:translate|QT_TRANSLATE_NOOP)\(\s*"(\w+)"', text))
    return contexts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--lupdate', default='/usr/bin/lupdate')
    options = parser.parse_args()

    entries = []
    for folder, _, files in os.walk(SRC):
        for name in sorted(files):
            if name.endswith('.cpp'):
                entries += side_file_texts(os.path.join(folder, name))
    with tempfile.TemporaryDirectory() as work:
        side = os.path.join(work, 'helper_texts.cpp')
        with open(side, 'w', encoding='utf-8') as f:
            for context, literal, plural in entries:
                f.write('QT_TRANSLATE_%sNOOP("%s", %s);\n' % ('N_' if plural else '', context, literal))
        ts = [os.path.join(TS_DIR, name) for name in TS_FILES]
        subprocess.run([options.lupdate, '-silent', '-locations', 'none', '-no-obsolete', SRC, side, '-ts'] + ts,
                       check=True)
    contexts = runtime_contexts()
    for path in ts:
        with open(path, encoding='utf-8') as f:
            table = f.read()

        def keep_or_drop(m):
            if m.group(1) in contexts:
                return m.group(0)
            print('%s: %s is no translation context at run time; its texts are dropped'
                  % (os.path.basename(path), m.group(1)), file=sys.stderr)
            return ''
        table = re.sub(r'<context>\n\s*<name>([^<]*)</name>.*?</context>\n', keep_or_drop, table, flags=re.S)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(table)


if __name__ == '__main__':
    main()
