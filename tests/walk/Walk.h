#pragma once

#include "ScriptedPrompter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <stdexcept>

class QProcess;
struct PeakRecord;
class QWidget;

// The end-to-end walk of the workbench: an orchestrating run that starts the program twice
// (as "sessions" of this same binary, on one fresh data folder) and checks what is left
// behind, and the sessions that drive the real window in-process.
namespace Walk {

// A step that did not see what it expected: the action, what was expected and what was seen.
struct Failure : std::runtime_error
{
    Failure(const QString &action, const QString &expected, const QString &seen)
        : std::runtime_error((action + ": expected " + expected + ", saw " + seen).toStdString()),
          action(action), expected(expected), seen(seen)
    {
    }
    QString action, expected, seen;
};

// A step whose feature this build does not have: reported as not available, never as passed.
struct Unavailable : std::runtime_error
{
    explicit Unavailable(const QString &why) : std::runtime_error(why.toStdString()), why(why) {}
    QString why;
};

// The ceiling of every wait: only a hang reaches it (waits are on state, never on speed).
constexpr int hangCeilingMs = 90000;

// Runs events until the condition holds; false when the ceiling passed first.
bool waitFor(const std::function<bool()> &condition, int ceilingMs = hangCeilingMs);
// As waitFor, but a miss is a Failure naming the action, the expectation and what describe() says.
void expect(const QString &action, const QString &expected, const std::function<bool()> &condition,
            const std::function<QString()> &describe, int ceilingMs = hangCeilingMs);

// /usr/bin/python3 with the script and arguments: its standard output; *ok whether it exited 0.
QString python(const QString &script, const QStringList &args, bool *ok);
// The same run started on p and left to run meanwhile; pythonAnswer waits for its end (only a hang
// reaches the ceiling) and answers as python does.
void startPython(QProcess &p, const QString &script, const QStringList &args);
QString pythonAnswer(QProcess &p, bool *ok);
// The values one a line with 17 significant digits; answers the path.
QString writeNumbers(const QString &path, const QVector<double> &values);

// The repository (for the scenario and tests/data).
QString sourceDir();

// Forty peaks of a Raman spectrum under a 785 nm laser, as the peak detection reports them: more
// than the peak table shows at once.
QVector<PeakRecord> fortyRamanPeaks();

// A fresh home for a run of the program: its data, configuration, cache and runtime folders
// (the runtime one its user's only) and its program folder, with the analysis service of
// serviceFrom (a folder holding PyService/socketService) when one is named.
void makeHome(const QString &home, const QString &serviceFrom = QString());
// env with the program's home, data, configuration, cache, runtime and program folders in home.
QProcessEnvironment inHome(QProcessEnvironment env, const QString &home);

// A run of program (this binary) collecting continuously with its serial laser held on, in a
// home of its own under out, quit from its window; true when it ended normally before the
// ceiling with the laser's off command last. seen says what happened and how long the quit took.
bool quitWhileCollectingEnds(const QProcessEnvironment &env, const QString &out, const QString &program,
                             QString *seen);

// A run of program (this binary) importing a large spectrum file, in a home of its own under out,
// quit from its window while the import parses; true when it ended normally with status 0 before
// the ceiling. seen says what happened and how long the quit took.
bool quitWhileImportingEnds(const QProcessEnvironment &env, const QString &out, const QString &program,
                            QString *seen);
// The run of quitWhileImportingEnds (--import-session FILE).
int runImportSession(int argc, char *argv[]);

// The prompter of a session: every question and notice is logged; answers come from rules
// matched on the text (a substring), else from the scripted queues (else their defaults).
class WalkPrompter : public ScriptedPrompter
{
public:
    // text substring -> button; removed when used unless sticky.
    void answer(const QString &textPart, QMessageBox::StandardButton button, bool sticky = false);
    QJsonArray log;

    QMessageBox::StandardButton information(QWidget *, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton warning(QWidget *, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton critical(QWidget *, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton question(QWidget *, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons) override;
    int choose(QWidget *, const QString &title, const QString &text, const QStringList &buttons, int defaultButton,
               int escapeButton) override;
    QString getSaveFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter) override;
    QStringList getOpenFileNamesAndFilter(QWidget *, const QString &caption, const QString &dir, const QString &filter,
                                          QString *selectedFilter) override;

private:
    struct Rule
    {
        QString part;
        QMessageBox::StandardButton button;
        bool sticky;
    };
    QList<Rule> rules;
    QMessageBox::StandardButton ruled(const QString &kind, const QString &title, const QString &text,
                                      QMessageBox::StandardButtons buttons, bool *matched);
    void note(const QString &kind, const QString &title, const QString &text, const QString &answer);
};

// The prompter whose refusals end a wait early (the session's).
extern WalkPrompter *watchedPrompter;

// Runs one session (the program in-process, driven); answers the process exit code.
int runSession(int argc, char *argv[]);
// Runs the program with its serial laser held on until something ends it (--laser-on); with
// --scan-only it only waits for the start-up scan to list the laser and says "laser listed".
int runLaserSession(int argc, char *argv[]);

// The pictures of the window for a person (--shots <folder>), and each of their two starts.
int takeShots(const QString &folder);
int runShotsPhase(int argc, char *argv[]);

// What a step of the orchestrating run saw: whether it passed, and what it saw.
struct Outcome
{
    bool ok = false;
    QString seen;
};
// The program, its serial laser held on (a device script on a pseudo-terminal), is killed with
// SIGKILL, so none of its ways out runs and the laser keeps emitting; started again on the same
// laser, it sends emission off before anyone touches the laser. env: the walk's environment;
// the run keeps its files in dir. The window's laser status then says "已连接"; with offAnswered
// false the module leaves that off unanswered and the status says "关闭未确认".
Outcome laserLeftOnByAKilledRun(const QProcessEnvironment &env, const QString &dir, bool offAnswered = true);
}
