/*
 * Gives test programs their temporary folders, reference values computed by Python, a
 * pseudo-terminal pair, waiting that keeps events running, and checks of privileges and keyboard
 * focus. Temporary folders lie below the path in TARVEX_TEST_SANDBOX, which must be set before one
 * is made. The CSV and number helpers both go through runPython, which starts a new interpreter
 * for each call, so they share no state between scripts.
 */
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <QRegularExpression>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace TestSupport {

QString sandboxDir()
{
    return QString::fromLocal8Bit(qgetenv("TARVEX_TEST_SANDBOX"));
}

QString makeTempDir(const QString &hint)
{
    // The UUID keeps folders apart when several tests pass the same hint.
    const QString dir = sandboxDir() + "/" + hint + "-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(dir);
    return dir;
}

QString sourceDir()
{
    return QStringLiteral(TARVEX_SOURCE_DIR);
}

QString testDataDir()
{
    return sourceDir() + "/tests/data";
}

QList<QStringList> pythonCsvRows(const QString &path)
{
    bool ok = false;
    // The rows travel as JSON so that commas, quotes and line breaks inside a cell survive;
    // json.dumps also escapes non-ASCII characters, so the encoding of Python's output does not
    // matter.
    const QString out = runPython("import csv, json, sys\n"
                                  "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                  "    print(json.dumps(list(csv.reader(f))))\n",
                                  {path}, &ok);
    QList<QStringList> rows;
    if (!ok)
        return rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(out.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

QString runPython(const QString &script, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start("/usr/bin/python3", QStringList{"-c", script} + args);
    // QProcess collects both output channels while it waits, so a script that prints a lot does
    // not block on a full pipe. After two minutes the run counts as failed.
    const bool finished = p.waitForFinished(120000);
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        std::fprintf(stderr, "python3: %s\n", err.constData());
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString writeNumbers(const QString &path, const std::vector<double> &values)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        // 17 significant digits identify a double exactly: 0.1 is written as 0.10000000000000001
        // and reads back as the same value.
        for (double d : values)
            f.write(QByteArray::number(d, 'g', 17) + "\n");
    }
    return path;
}

std::vector<double> pythonNumbers(const QString &script, const QStringList &args)
{
    bool ok = false;
    const QString out = runPython(script, args, &ok);
    std::vector<double> values;
    if (!ok)
        return values;
    static const QRegularExpression space("\\s+");
    for (const QString &token : out.split(space, Qt::SkipEmptyParts)) {
        // The special values are matched by name as Python prints them. Any other token that is
        // not a number becomes 0, so scripts must print numbers only.
        if (token == "nan")
            values.push_back(NAN);
        else if (token == "inf")
            values.push_back(INFINITY);
        else if (token == "-inf")
            values.push_back(-INFINITY);
        else
            values.push_back(token.toDouble());
    }
    return values;
}

bool startPtyPair(QProcess &socat, const QString &dir, QString *endA, QString *endB, const QString &sentDump)
{
    const QString a = dir + "/a";
    const QString b = dir + "/b";
    // Not the test's own stderr: socat outliving a crashed test must not hold
    // the test runner's output open.
    socat.setStandardOutputFile(QProcess::nullDevice());
    socat.setStandardErrorFile(dir + "/socat-errors.log");
    QStringList arguments;
    // With -r socat dumps what flows from its first address to its second, so link a must stay
    // first in the list below.
    if (!sentDump.isEmpty())
        arguments << "-r" << sentDump;
    arguments << "pty,raw,echo=0,link=" + a << "pty,raw,echo=0,link=" + b;
    socat.start("socat", arguments);
    if (!socat.waitForStarted(waitCeilingMs))
        return false;
    // A started socat has not necessarily made its links yet, so both are polled for, with a time
    // limit of their own.
    QDeadlineTimer deadline(waitCeilingMs);
    while (!(QFileInfo::exists(a) && QFileInfo::exists(b))) {
        if (deadline.hasExpired() || socat.state() != QProcess::Running)
            return false;
        QThread::msleep(5);
    }
    if (endA)
        *endA = a;
    if (endB)
        *endB = b;
    return true;
}

bool waitFor(const std::function<bool()> &condition, int ceilingMs)
{
    QDeadlineTimer deadline(ceilingMs);
    while (!condition()) {
        // Asks once more, since the condition may have come true during the last wait.
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(5);
    }
    return true;
}

bool overridesFilePermissions()
{
    const QString path = makeTempDir("permissions") + "/write-only";
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    // With only the write bit set, opening for reading succeeds just for a process that may
    // override file modes.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    const bool readable = probe.open(QIODevice::ReadOnly);
    QFile::remove(path);
    return readable;
}

bool rerunCurrentTestWithoutPrivileges()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return false;
    const QString filter = QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("setpriv", {"--inh-caps=-all", "--ambient-caps=-all", "--bounding-set=-all", "--",
                            QCoreApplication::applicationFilePath(), filter});
    const bool finished = child.waitForFinished(300000);
    const QByteArray output = child.readAll();
    std::fprintf(stderr, "unprivileged run of %s:\n%s\n", qPrintable(filter), output.constData());
    // Exit code 0 alone is not enough, as a filter that matches nothing or a skipped test also
    // ends with it; the summary line shows that one test ran and passed.
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
           output.contains("[  PASSED  ] 1 test");
}

QList<QWidget *> tabStopWidgets(QWidget &window)
{
    QList<QWidget *> stops;
    // The guard only ends a chain that never comes back; the main window's holds a few thousand widgets.
    QWidget *w = window.nextInFocusChain();
    // The focus chain is a ring, so coming back to the window ends the walk. The mask also accepts
    // StrongFocus and WheelFocus, which contain the TabFocus bit, but not ClickFocus.
    for (int guard = 0; w != &window && guard < 20000; ++guard, w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            stops.append(w);
    return stops;
}

QStringList tabStops(QWidget &window)
{
    QStringList names;
    for (QWidget *w : tabStopWidgets(window))
        names.append(w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
    return names;
}

} // namespace TestSupport
