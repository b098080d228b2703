#!/usr/bin/env bash
# The file-by-file check (scripts/test/file-check.sh) run on a small planted tree: one library whose
# good files include every header the faulty ones miss, so that a unity batch of them compiles,
# and a shared precompiled header of the good files' library headers would hide each fault. Every
# fault of the table must be reported, under the name of the file that has it, and no good file,
# both with the shared precompiled headers and with every file parsing all its headers itself.
#   file-check-faults.sh REPOSITORY
set -euo pipefail
repo="$(cd "$1" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tarvex-file-check-faults.XXXXXX")"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts/test" "$tree/src"
cp "$repo/scripts/test/file-check.sh" "$repo/scripts/test/file-check-plan.py" "$repo/scripts/test/lib.sh" "$tree/scripts/test/"

cat >"$tree/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(planted CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_AUTOMOC ON)
find_package(Qt5 REQUIRED COMPONENTS Core Widgets)
add_compile_options(-Wall -Wextra)
include_directories(${PROJECT_SOURCE_DIR}/src)
file(GLOB sources ${PROJECT_SOURCE_DIR}/src/*.cpp)
add_library(planted STATIC ${sources})
target_link_libraries(planted Qt5::Widgets)
EOF
s="$tree/src"
# The good files: every library header the faults miss, and our helper.
good_includes='#include <QWidget>
#include <QTimer>
#include <QJsonDocument>
#include <optional>
#include <regex>
#include <valarray>
#include <vector>'
cat >"$s/Helper.h" <<'EOF'
#pragma once

#include <QString>

struct Helper
{
    QString name;
};
EOF
cat >"$s/Good.h" <<EOF
#pragma once

$good_includes
#include "Helper.h"

class Good : public QWidget
{
    Q_OBJECT
public:
    explicit Good(QWidget* parent = nullptr);
    Helper helper;
    std::optional<QJsonDocument> document;
};
EOF
cat >"$s/Good.cpp" <<'EOF'
#include "Good.h"

#include "NotFirst.h"
#include "TemplateAlone.h"

Good::Good(QWidget* parent) : QWidget(parent)
{
    QTimer::singleShot(0, this, [] {});
    std::valarray<double> v(2.0, 3);
    std::regex r("a+");
    helper.name = QString::number(v.sum());
}
EOF
for n in 1 2 3; do
  cat >"$s/GoodMore$n.cpp" <<EOF
$good_includes
#include "Helper.h"

int goodMore$n()
{
    QTimer timer;
    std::valarray<int> v(1, $n);
    std::vector<Helper> helpers(1);
    return std::regex_match("aa", std::regex("a+")) ? v.sum() + int(helpers.size()) : 0;
}
EOF
done
# Good files whose library headers share a second, chained precompiled header with <cmath> on top of
# the first: libstdc++'s special functions there use __N, a macro of the first link, as a plain name,
# and clang 14 then loses the macro for what the file parses itself (<sstream>, after its first line
# of code). The check must take their result with the first link only, and not report them.
for n in 1 2; do
  cat >"$s/LateInclude$n.cpp" <<EOF
#include <QWidget>
#include <QTimer>
#include <cmath>

int lateInclude$n = int(std::sqrt(4.0));

#include <sstream>

int lateRead$n()
{
    std::istringstream in("$n");
    int value = 0;
    in >> value;
    return value + lateInclude$n + QTimer().interval();
}
EOF
done
# The faults, each in a file of its own: what it misses, the others of the library include.
cat >"$s/MissingQt.cpp" <<'EOF'
#include <QWidget>
#include <valarray>

int missingQt()
{
    QTimer timer;
    return timer.interval();
}
EOF
cat >"$s/MissingOwn.cpp" <<'EOF'
#include <QWidget>
#include <QTimer>

QString missingOwn()
{
    Helper helper;
    return helper.name;
}
EOF
cat >"$s/MissingStdPlain.cpp" <<'EOF'
#include <QWidget>
#include <QTimer>

double missingStdPlain()
{
    std::valarray<double> v(1.0, 4);
    return v.sum();
}
EOF
cat >"$s/MissingStdTemplate.cpp" <<'EOF'
#include <QWidget>
#include <valarray>

template <typename T>
bool missingStdTemplate(const T& text)
{
    return std::regex_match(text, std::regex("a+"));
}
EOF
# A header alone that misses a library header (a source includes it after another).
cat >"$s/NotFirst.h" <<'EOF'
#pragma once

#include <QWidget>

inline QJsonDocument notFirst()
{
    return QJsonDocument();
}
EOF
# A header whose template misses a standard header; no source instantiates it.
cat >"$s/TemplateAlone.h" <<'EOF'
#pragma once

#include <QString>

template <typename T>
std::optional<T> templateAlone(bool some, const T& value)
{
    if (some)
        return value;
    return std::nullopt;
}
EOF
# A header that misses our own header.
cat >"$s/NeedsHelper.h" <<'EOF'
#pragma once

#include <QString>

inline QString needsHelper(const Helper& helper)
{
    return helper.name;
}
EOF
# A header that a source includes first, before the library header the header misses.
cat >"$s/FirstHeader.h" <<'EOF'
#pragma once

#include <QWidget>

class FirstHeader
{
public:
    QTimer timer;
};
EOF
cat >"$s/FirstHeader.cpp" <<'EOF'
#include "FirstHeader.h"

#include <QTimer>
#include <valarray>

int firstHeader()
{
    FirstHeader f;
    return f.timer.interval();
}
EOF
# A warning is a failure too.
cat >"$s/Warns.cpp" <<'EOF'
#include <QWidget>
#include <QTimer>
#include <valarray>

int warns()
{
    int unused = 3;
    return 0;
}
EOF

# A header that reads a library header with a macro defined for it alone (QtGui's module header
# with QtCore's taken as read, as our QCustomPlot header reads print support's): the files that
# include it share a precompiled header of what it reads so, and one that uses a QtCore class only
# QtCore's module header declares is still reported.
cat >"$s/LeanGui.h" <<'EOF'
#pragma once

#define QT_QTCORE_MODULE_H
#include <QtGui/QtGui>
#undef QT_QTCORE_MODULE_H
EOF
cat >"$s/GoodLean.cpp" <<'EOF'
#include "LeanGui.h"

#include <QJsonDocument>

bool goodLean()
{
    return QJsonDocument().isNull() && QColor(Qt::red).isValid();
}
EOF
cat >"$s/MissingWrapped.cpp" <<'EOF'
#include "LeanGui.h"

bool missingWrapped()
{
    return QJsonDocument().isNull() && QColor(Qt::red).isValid();
}
EOF

# The table: the file a report must name, how, and the name its diagnostics must give.
cases="FAILED MissingQt.cpp QTimer
FAILED MissingOwn.cpp Helper
FAILED MissingStdPlain.cpp valarray
FAILED MissingStdTemplate.cpp regex
FAILED NotFirst.h QJsonDocument
FAILED TemplateAlone.h optional
FAILED NeedsHelper.h Helper
FAILED FirstHeader QTimer
FAILED MissingWrapped.cpp QJsonDocument
WARNED Warns.cpp unused"
good="Helper.h Good.h Good.cpp GoodMore1.cpp GoodMore2.cpp GoodMore3.cpp LateInclude1.cpp LateInclude2.cpp LeanGui.h GoodLean.cpp"

failures=0
for pch in 1 0; do
  out="$work/check-$pch.log"
  status=0
  TARVEX_FILE_CHECK_PCH=$pch TARVEX_JOBS=2 TARVEX_FILE_CHECK_DIR="$work/build-$pch" \
    bash "$tree/scripts/test/file-check.sh" >"$out" 2>&1 || status=$?
  what="with shared precompiled headers"
  [ "$pch" = 1 ] || what="with every file parsing its own headers"
  if [ "$status" = 0 ]; then
    echo "FAILED ($what): the check passed a tree with faults"
    failures=$((failures + 1))
  fi
  # Each report: its heading line and the diagnostics up to the next one.
  while read -r how file word; do
    report=$(awk -v head="^== $how $s/$file" '
      /^== (FAILED|WARNED) / { on = ($0 ~ head) } on' "$out")
    if [ -z "$report" ]; then
      echo "FAILED ($what): no $how report of $file"
      failures=$((failures + 1))
    elif ! grep -q "$word" <<<"$report"; then
      echo "FAILED ($what): the report of $file does not name $word"
      failures=$((failures + 1))
    else
      echo "ok ($what): $how $file ($word)"
    fi
  done <<<"$cases"
  for file in $good; do
    if grep -q "^== \(FAILED\|WARNED\) $s/$file\$" "$out"; then
      echo "FAILED ($what): the good file $file is reported"
      failures=$((failures + 1))
    fi
  done
  if [ "$pch" = 1 ]; then
    # The faulty sources share the good files' precompiled header: the table tests that sharing.
    commands="$work/build-1/file-check.commands"
    for file in MissingQt.cpp MissingOwn.cpp MissingStdPlain.cpp MissingStdTemplate.cpp GoodMore1.cpp MissingWrapped.cpp; do
      if ! awk -v f="$s/$file" '$1 == f && $3 != "-" { found = 1 } END { exit !found }' "$commands"; then
        echo "FAILED: $file shares no precompiled header, so the table does not test the sharing"
        failures=$((failures + 1))
      fi
    done
    # Some faults and the late includes are parsed with a chained precompiled header (its fourth
    # field names the one it extends): the table tests the chains too.
    for file in MissingQt.cpp LateInclude1.cpp LateInclude2.cpp; do
      if ! awk -v f="$s/$file" '$1 == f && $4 != "-" { found = 1 } END { exit !found }' "$commands"; then
        echo "FAILED: $file reads no chained precompiled header, so the table does not test the chains"
        failures=$((failures + 1))
      fi
    done
  fi
  if [ "$failures" != 0 ]; then
    echo "== the check's output:"
    cat "$out"
  fi
done
[ "$failures" = 0 ] && echo "== every planted fault reported, no good file" || exit 1
