#!/usr/bin/env python3
"""public_widget_pointers.py CLANG_QUERY BUILD_DIR SOURCE_DIR

No class lets others reach its widgets: a data member that points to a widget or an action
(QWidget, QAction or QActionGroup, or a class derived from one; a plain pointer or a QPointer) is
never public, but in a type that only its owner can name (declared private or protected inside
another class). Every header of SOURCE_DIR/src/ui is parsed at once, with the include paths and
definitions of the build's compile_commands.json, so a forward-declared widget class is known by
its definition. A case made here first shows that the query finds what it must and leaves what
it may, so a query that matches nothing cannot pass the tree. Prints each finding; exit 1 if any."""
import json
import os
import subprocess
import sys
import tempfile

QUERY = r'''set output diag
set bind-root false
let ui cxxRecordDecl(anyOf(isSameOrDerivedFrom("::QWidget"), isSameOrDerivedFrom("::QAction"), isSameOrDerivedFrom("::QActionGroup")))
let owner hasParent(cxxRecordDecl(unless(isPrivate()), unless(isProtected())).bind("owner"))
match fieldDecl(isPublic(), isExpansionInFileMatching("%(where)s"), hasType(pointerType(pointee(hasDeclaration(ui)))), owner).bind("field")
match fieldDecl(isPublic(), isExpansionInFileMatching("%(where)s"), hasType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(classTemplateSpecializationDecl(hasName("::QPointer"), hasTemplateArgument(0, refersToType(hasDeclaration(ui)))))))), owner).bind("field")
'''

CASE = r'''#include <QAction>
#include <QPointer>
#include <QWidget>
class QLabel;
class Shown : public QWidget
{
public:
    QWidget *exposed = nullptr;
    QPointer<QWidget> exposedLater;
    QAction *exposedAction = nullptr;
    int plain = 0;
private:
    struct Parts { QWidget *inner = nullptr; };
    Parts parts;
    QWidget *kept = nullptr;
};
struct Loose { QAction *entry = nullptr; QObject *other = nullptr; };
'''
CASE_EXPECTED = {'exposed', 'exposedLater', 'exposedAction', 'entry'}

def compile_flags(build):
    seen, flags = set(), ['-std=c++17', '-fPIC']
    for entry in json.load(open(os.path.join(build, 'compile_commands.json'))):
        args = entry.get('command', '').split() or entry.get('arguments', [])
        i = 0
        while i < len(args):
            a = args[i]
            if a == '-isystem' and i + 1 < len(args):
                f = (a, args[i + 1]); i += 2
            elif a.startswith(('-I', '-D')):
                f = (a,); i += 1
            else:
                i += 1; continue
            if f not in seen:
                seen.add(f); flags += list(f)
    return flags


def findings(clang_query, tu, where, flags):
    """(field, location) pairs; raises on a parse error, which would hide matches."""
    with tempfile.NamedTemporaryFile('w', suffix='.query', delete=False) as q:
        q.write(QUERY % {'where': where}); query = q.name
    try:
        r = subprocess.run([clang_query, '-f', query, tu, '--'] + flags, capture_output=True, text=True)
    finally:
        os.unlink(query)
    text = r.stdout + r.stderr
    if ' error: ' in text or r.returncode != 0:
        raise RuntimeError('clang-query could not parse the headers:\n' + text[:4000])
    out, lines = [], text.splitlines()
    for i, line in enumerate(lines):
        if '"field" binds here' in line:
            loc = line.split(': note:')[0]
            src = lines[i + 1] if i + 1 < len(lines) else ''
            name = src.split('=')[0].split(';')[0].replace('*', ' ').split()[-1] if src.strip() else '?'
            out.append((name, loc))
    return out


def main():
    clang_query, build, source = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    flags = compile_flags(build)
    with tempfile.TemporaryDirectory() as tmp:
        case = os.path.join(tmp, 'case_widgets.h')
        open(case, 'w').write(CASE)
        tu = os.path.join(tmp, 'case.cpp')
        open(tu, 'w').write('#include "%s"\n' % case)
        seen = {name for name, _ in findings(clang_query, tu, 'case_widgets', flags)}
        if seen != CASE_EXPECTED:
            print('the check itself is wrong: on its own case it found %s, not %s' % (sorted(seen), sorted(CASE_EXPECTED)))
            return 1
        headers = []
        for folder, _, files in os.walk(os.path.join(source, 'src', 'ui')):
            headers += [os.path.join(folder, f) for f in files if f.endswith('.h')]
        if not headers:
            print('no headers under', os.path.join(source, 'src', 'ui'))
            return 1
        tu = os.path.join(tmp, 'all_ui_headers.cpp')
        open(tu, 'w').write(''.join('#include "%s"\n' % h for h in sorted(headers)))
        found = findings(clang_query, tu, '/src/ui/', flags)
    for name, loc in found:
        path, line = os.path.relpath(loc.rsplit(':', 3)[0], source), loc.rsplit(':', 3)[1]
        print('%s:%s: public widget pointer %s' % (path, line, name))
    print('%d headers, %d public widget pointers' % (len(headers), len(found)))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
