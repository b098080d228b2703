#pragma once

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <ostream>
#include <vector>
class QProcess;

// Readable failure messages for texts: GoogleTest prints a QString as quoted UTF-8.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Helpers shared by every test program.
namespace TestSupport {
// The private temporary folder this test program runs in (HOME and the XDG folders lie below it).
QString sandboxDir();
// A fresh empty folder below the sandbox.
QString makeTempDir(const QString &hint = QString("tmp"));
// The project's source folder, and the public files the tests read (tests/data,
// see the README there): nothing outside the repository.
QString sourceDir();
QString testDataDir();
// Runs /usr/bin/python3 with the script text and arguments; returns its standard
// output, and sets *ok to whether it exited 0 (stderr goes to the test log).
QString runPython(const QString &script, const QStringList &args = QStringList(), bool *ok = nullptr);
// Writes the values one a line with 17 significant digits, so Python reads them bit for bit; returns the path.
QString writeNumbers(const QString &path, const std::vector<double> &values);
// Runs the script and returns every whitespace-separated number it prints
// ("nan", "inf" and "-inf" included); empty when the script fails.
std::vector<double> pythonNumbers(const QString &script, const QStringList &args = QStringList());
// The rows of a CSV file as Python's csv module reads them (UTF-8); empty when Python fails.
QList<QStringList> pythonCsvRows(const QString &path);
// Starts socat with two linked raw pseudo-terminals, reachable as dir + "/a" and
// dir + "/b" (returned in *endA and *endB); false when they did not appear. The
// pair lives as long as the process runs.
// With sentDump, every byte written to end A (what the program sends) is copied to that file.
bool startPtyPair(QProcess &socat, const QString &dir, QString *endA, QString *endB,
                  const QString &sentDump = QString());

// The ceiling of waitFor: generous, so a loaded machine never reaches it; only a
// condition that never comes true waits this long.
constexpr int waitCeilingMs = 60000;
// Runs the calling thread's events (posted deletions included) until the
// condition holds; false when it still fails after ceilingMs. Wait on the event
// that matters with this, never on a fixed sleep.
bool waitFor(const std::function<bool()> &condition, int ceilingMs = waitCeilingMs);

// Every live top-level or child widget of the type, e.g. liveWidgets<Toast>().
template <typename T>
QList<T *> liveWidgets()
{
    QList<T *> found;
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *t = qobject_cast<T *>(w))
            found.append(t);
    }
    return found;
}

// The widgets the Tab key stops at in the window, in order.
QList<QWidget *> tabStopWidgets(QWidget &window);
// The same, each by its object name, or its class where it has none.
QStringList tabStops(QWidget &window);

// Whether this process reads files whose mode forbids it (root with its usual
// capabilities does).
bool overridesFilePermissions();
// Runs the current test again in a child of this test program with every
// capability dropped (setpriv), so a permission case runs for real when the
// suite runs as root; the child's output goes to the test log. True when the
// child ran the test and it passed. In the child, overridesFilePermissions()
// is false and the test body runs as usual.
bool rerunCurrentTestWithoutPrivileges();
}
