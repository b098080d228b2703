// tarvex_walk: walks the workbench end to end on the simulated devices under a display (see
// scripts/walk.sh). Without arguments it orchestrates: a fresh data and settings folder, the
// program run twice as sessions of this binary (the second after choosing English), and the
// checks of what each run leaves behind; then a JSON summary. Exit code 0 only when every step
// that is available passed.
#include "Walk.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QHostAddress>
#include <QSettings>
#include <QPair>
#include <QVector>

#include <algorithm>
#include <cstdio>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gathers the results of the checks made outside the sessions' own steps. Each one is also echoed
// to standard error when it is added, so a long walk can be followed before the summary is
// written.
struct Checks
{
    // Goes unchanged into the summary as "checks", in the order the checks were made.
    QJsonArray list;
    // Latches: one failed check keeps it true, whatever passes later, and the walk's exit code
    // depends on it.
    bool failed = false;
    // What was seen is recorded for a pass as well as for a failure, so the summary shows what a
    // passing check rested on.
    void add(const QString &name, bool ok, const QString &seen)
    {
        QJsonObject o;
        o["name"] = name;
        o["status"] = ok ? "passed" : "failed";
        o["seen"] = seen;
        list.append(o);
        failed = failed || !ok;
        fprintf(stderr, "walk: check %s: %s (%s)\n", name.toUtf8().constData(), ok ? "passed" : "FAILED",
                seen.toUtf8().constData());
    }
};

// Processes whose parent is this one (orphans of a session come here: this is their subreaper).
QStringList ownChildren()
{
    // Reaps every child that has already ended. The loop stops at 0 (children remain, none has
    // ended) and at -1 (no child at all). It takes the exit status of whichever child it meets, so
    // call this only while no QProcess of this program is still running, or that QProcess would
    // lose its status.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    QStringList found;
    const QString me = QString::number(getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        // A process can end between the listing of /proc and this open; it is then simply not a
        // child any more.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLocal8Bit(stat.readAll());
        // The line reads "pid (command) state parent …" and the command may itself hold spaces and
        // parentheses, so the split starts after the last ")". For "812 (a (b) c) S 77 1" the rest
        // is "S 77 1": field 0 is the state S, field 1 the parent 77.
        const int close = text.lastIndexOf(')');
        const QStringList fields = text.mid(close + 2).split(' ');
        // A child that ended after the reaping above shows as Z and is not counted as left over.
        // value() gives an empty string for a missing field, so a truncated line matches no
        // parent.
        if (fields.value(1) == me && fields.value(0) != "Z")
            found << pid + " " + text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1);
    }
    return found;
}

// The Hidden flag matters: the program's data lies below the home's .local, and without the flag
// the search would not go into dot folders and would find nothing there.
QStringList filesUnder(const QString &dir, const QStringList &patterns)
{
    QStringList found;
    QDirIterator it(dir, patterns, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Run by Python with the summary's path as its argument; prints "ok N screenshots" or the problems
// joined by "; ". A picture is flat only when lowest equals highest in all three colour channels.
// The plot check crops the same rectangle from the first dark acquisition and the first 单次:
// plotRect "200,100,800,500" crops from (200, 100) to (1000, 600), and at least 100 pixels must
// differ there. Lacking either picture, or a passed 单次, is itself a problem.
const char *const screenshotOracle = R"(
import json, sys
from PIL import Image, ImageChops
summary = json.load(open(sys.argv[1]))
bad = []
shots = [s for sess in summary['sessions'] for s in sess.get('steps', []) if s.get('screenshot')]
for s in shots:
    try:
        im = Image.open(s['screenshot']).convert('RGB')
    except Exception as e:
        bad.append('%s unreadable (%s)' % (s['screenshot'], e)); continue
    if im.size != (1600, 1000): bad.append('%s is %dx%d' % (s['screenshot'], im.size[0], im.size[1]))
    if len(set(lo == hi for lo, hi in im.getextrema())) == 1 and all(lo == hi for lo, hi in im.getextrema()):
        bad.append('%s is one flat colour' % s['screenshot'])
before = [s for s in shots if s['name'].startswith('dark acquisition')]
after = [s for s in shots if s['name'].startswith('单次')]
if before and after and after[0].get('status') == 'passed':
    x, y, w, h = [int(v) for v in after[0]['plotRect'].split(',')] if after[0].get('plotRect') else (0, 0, 0, 0)
    if w <= 0 or h <= 0:
        bad.append('no plot region recorded after 单次')
    else:
        a = Image.open(before[0]['screenshot']).convert('RGB').crop((x, y, x + w, y + h))
        b = Image.open(after[0]['screenshot']).convert('RGB').crop((x, y, x + w, y + h))
        changed = sum(1 for p in ImageChops.difference(a, b).getdata() if max(p) > 0)
        if changed < 100: bad.append('the plot region %dx%d changed in only %d pixels after 单次' % (w, h, changed))
        else: print('note: the plot region changed in %d pixels after 单次' % changed)
else:
    bad.append('no screenshots before and after a passed 单次')
print(('ok %d screenshots' % len(shots)) if not bad else '; '.join(bad))
)";

// Runs the sessions first, writes a first summary for the screenshot script, makes the quit and
// killed-run checks while that script works, then writes the summary again with the checks in it.
// A failed check does not stop the walk; it only makes the result 1.
int orchestrate(int argc, char *argv[])
{
    // Needed before the program's own path is asked for and before any QProcess is started.
    QCoreApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    QString out = "walk";
    // The loop stops one short of the end, so "--out" is only taken with a value after it; if it
    // is given twice, the last one counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--out") == 0)
            out = QString::fromLocal8Bit(argv[i + 1]);
    out = QDir(out).absolutePath();
    // Deletes the whole output folder with everything in it, so the name given must not be that of
    // a folder holding anything else. The checks for pid files and crash reports rely on this:
    // what they find can only come from this walk.
    QDir(out).removeRecursively();
    const QString home = out + "/home";
    // The analysis service the program ships goes into the walk's program folder.
    Walk::makeHome(home, QCoreApplication::applicationDirPath());
    // Must come before the first session starts. Otherwise a process orphaned by a session would
    // go to another parent and ownChildren() would not find it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    // The base for every run below: the sessions use it as it is, the later checks are handed it
    // to build on.
    QProcessEnvironment env = Walk::inHome(QProcessEnvironment::systemEnvironment(), home);
    env.insert("TARVEX_SIM_DEVICES", Walk::sourceDir() + "/resources/sim/default.json");
    // No port is fixed for the analysis service: each session's program starts its own on a
    // port of its own, as beside another walk or another user's program it must.
    env.remove("TARVEX_ANALYSIS_PORT");

    Checks checks;
    // How long each part of the walk outside the sessions' steps took (ms), for the summary.
    QVector<QPair<QString, qint64>> phases;
    QJsonArray sessions;
    // Holds over both sessions, and keeps the second one from starting once a step of the first
    // has failed.
    bool stepFailed = false;
    // Both sessions use the same home, so the second one starts with the settings and data the
    // first one left. They must run one after the other.
    for (int session : {1, 2}) {
        QElapsedTimer took;
        took.start();
        QProcess p;
        p.setProcessEnvironment(env);
        // Its lines pass on as they come and are kept, so its end can be read again.
        p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QByteArray said;
        // Standard error is not forwarded by this channel mode, so it is passed on by hand here;
        // the copy in said is searched for X errors after the end.
        QObject::connect(&p, &QProcess::readyReadStandardError, [&] {
            const QByteArray chunk = p.readAllStandardError();
            said += chunk;
            std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
        });
        p.start(QCoreApplication::applicationFilePath(), {"--session", QString::number(session), "--out", out});
        // Only a hung program reaches this ceiling.
        const bool ended = p.waitForStarted(Walk::hangCeilingMs) && p.waitForFinished(10 * Walk::hangCeilingMs);
        if (!ended)
            p.kill(), p.waitForFinished(Walk::hangCeilingMs);
        // Written by the session itself. If it never got that far, result stays empty apart from
        // the values added below, and the checks must not take that for a pass.
        QFile f(QDir(out).filePath(QString("session-%1.json").arg(session)));
        QJsonObject result;
        if (f.open(QIODevice::ReadOnly))
            result = QJsonDocument::fromJson(f.readAll()).object();
        result["session"] = session;
        result["seconds"] = double(took.elapsed()) / 1000.0;
        phases.append({QString("session %1, start to end").arg(session), took.elapsed()});
        result["processExitCode"] = ended ? p.exitCode() : -1;
        result["processExitStatus"] = p.exitStatus() == QProcess::NormalExit ? "normal" : "crashed";
        sessions.append(result);
        // "not run" counts as failed like "failed" does; "not available" does not, and is only
        // listed with its reason at the end.
        for (const QJsonValue &s : result["steps"].toArray())
            stepFailed = stepFailed || s.toObject()["status"] == "failed" || s.toObject()["status"] == "not run";

        const QString tag = QString("session %1: ").arg(session);
        // The contains() is needed because toInt() of a missing value is 0, which would read as a
        // good exit code when the session left no result.
        checks.add(tag + "the program ended with exit code 0", ended && p.exitStatus() == QProcess::NormalExit &&
                   result.contains("exitCode") && result["exitCode"].toInt() == 0,
                   QString("%1, program exit code %2").arg(ended ? (p.exitStatus() == QProcess::NormalExit ? "ended" : "crashed") : "hung")
                       .arg(result.contains("exitCode") ? QString::number(result["exitCode"].toInt()) : "none"));
        const QJsonObject sdk = result["sdk"].toObject();
        checks.add(tag + "the simulated laser is off", !sdk["laserOn"].toBool(),
                   "laser switch calls: " + sdk["laserSwitches"].toString());
        // A missing record would also have an empty "stillOpen", hence the contains("sdk"). The
        // closed list is split at spaces so that 0 must be an entry of its own: "0 1" passes, "10"
        // does not.
        checks.add(tag + "every device closed", result.contains("sdk") && sdk["stillOpen"].toString().isEmpty() &&
                   sdk["closed"].toString().split(' ').contains("0"),
                   QString("still open: %1; closeSpectrometer on %2").arg(sdk["stillOpen"].toString(), sdk["closed"].toString()));
        QStringList children;
        // Asked repeatedly, because helpers may need a moment to end after the program has.
        // children keeps the latest look, which is what a failure reports.
        const bool noChildren = Walk::waitFor([&] { children = ownChildren(); return children.isEmpty(); });
        checks.add(tag + "no child process left", noChildren, children.isEmpty() ? "none" : children.join(", "));
        const QStringList pids = filesUnder(home, {"*.pid"});
        checks.add(tag + "no pid file left", pids.isEmpty(), pids.isEmpty() ? "none" : pids.join(", "));
        // Read only after the program has ended. A missing file or key gives 0 and so fails the
        // check.
        QSettings soft(home + "/.local/share/TarvexPlus/soft.ini", QSettings::IniFormat);
        checks.add(tag + "normal_exit is 1", soft.value("normal_exit").toInt() == 1,
                   "normal_exit " + soft.value("normal_exit").toString());
        const QStringList dumps = filesUnder(home, {"*.dmp"});
        checks.add(tag + "no crash report", dumps.isEmpty(), dumps.isEmpty() ? "none" : dumps.join(", "));
        // From the last close on, the display server was asked nothing it refused.
        said += p.readAllStandardError();
        const int lastClose = said.lastIndexOf("walk: step close");
        QStringList xErrors;
        if (lastClose >= 0)
            for (const QByteArray &line : said.mid(lastClose).split('\n'))
                if (line.contains("XCB error"))
                    xErrors << QString::fromLocal8Bit(line);
        // A session that stopped at a failed step never reached its close: that step is the finding.
        if (lastClose >= 0)
            checks.add(tag + "no X error at quit", xErrors.isEmpty(), xErrors.isEmpty() ? "none" : xErrors.join("; "));
        // The restart belongs to a first run that went through.
        if (!ended || result["steps"].toArray().isEmpty() || stepFailed)
            break;
    }

    // The pictures are read while the runs of the laser checks below wait on their program.
    QJsonObject summary;
    summary["sessions"] = sessions;
    const QString summaryPath = QDir(out).filePath("summary.json");
    // Holds summary by reference, so each call replaces the file with whatever the summary
    // contains at that moment.
    auto write = [&] {
        QFile f(summaryPath);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(summary).toJson());
    };
    // The script started next reads this file, so it has to be on disk first. It has no checks in
    // it yet.
    write();
    QProcess oracle;
    Walk::startPython(oracle, screenshotOracle, {summaryPath});

    {
        // This and the checks after it run even when a session failed.
        QElapsedTimer took;
        took.start();
        QString seen;
        const bool ok = Walk::quitWhileCollectingEnds(env, out, QCoreApplication::applicationFilePath(), &seen);
        checks.add("quit while collecting with the laser on: the program ended, the laser off", ok, seen);
        phases.append({"quit while collecting", took.elapsed()});
    }
    {
        QElapsedTimer took;
        took.start();
        QString seen;
        const bool ok = Walk::quitWhileImportingEnds(env, out, QCoreApplication::applicationFilePath(), &seen);
        checks.add("quit while a large file is imported: the import stopped, the program ended with status 0", ok,
                   seen);
        phases.append({"quit while importing", took.elapsed()});
    }
    // kill -9 with the laser on: no way out of the program runs, so only the next start can
    // switch the laser off.
    {
        QElapsedTimer took;
        took.start();
        const Walk::Outcome killed = Walk::laserLeftOnByAKilledRun(env, out + "/killed-run");
        checks.add("a laser left on by a killed run is switched off at the next start", killed.ok, killed.seen);
        phases.append({"a laser left on by a killed run", took.elapsed()});
    }
    // The same, the laser never answering the off: the next start's window says so.
    {
        QElapsedTimer took;
        took.start();
        const Walk::Outcome silent = Walk::laserLeftOnByAKilledRun(env, out + "/killed-run-silent", false);
        checks.add("a laser that does not confirm the next start's off is shown as not confirmed", silent.ok, silent.seen);
        phases.append({"a laser that does not confirm its off", took.elapsed()});
    }

    // Started only now, so it measures just the time by which the script outlasts the checks
    // above, not its whole run.
    QElapsedTimer oracleWait;
    oracleWait.start();
    bool ok = false;
    // Has to come before the second write(), which truncates the file the script reads.
    const QString shots = Walk::pythonAnswer(oracle, &ok);
    checks.add("screenshots: 1600x1000, not flat, the plot changed after 单次", ok && shots.contains("ok"), shots);
    phases.append({"the screenshots' check, after the laser checks", oracleWait.elapsed()});
    summary["checks"] = checks.list;
    summary["seconds"] = double(clock.elapsed()) / 1000.0;
    const bool passed = !stepFailed && !checks.failed;
    summary["passed"] = passed;
    write();

    fprintf(stderr, "\n== walk summary (%s)\n", summaryPath.toUtf8().constData());
    for (const QJsonValue &s : sessions)
        for (const QJsonValue &v : s.toObject()["steps"].toArray()) {
            // Steps are printed from the sessions' results; a failed one adds its action with what
            // was expected and seen.
            const QJsonObject st = v.toObject();
            QString line = QString("   %1  %2").arg(st["status"].toString(), -14).arg(st["name"].toString());
            if (st["status"] == "failed")
                line += QString("\n        %1: expected %2, saw %3").arg(st["action"].toString(), st["expected"].toString(), st["seen"].toString());
            if (st["status"] == "not available")
                line += "\n        " + st["why"].toString();
            fprintf(stderr, "%s\n", line.toUtf8().constData());
        }
    for (const QJsonValue &v : checks.list)
        fprintf(stderr, "   %-14s %s\n", v.toObject()["status"].toString().toUtf8().constData(),
                v.toObject()["name"].toString().toUtf8().constData());
    // Where the time went: the slowest steps, then the walk's own parts.
    QVector<QPair<double, QString>> timed;
    // Sums only the steps that recorded a time; those without "seconds" are left out of the sum,
    // the count and the list.
    double inSteps = 0.0;
    for (const QJsonValue &sv : sessions)
        for (const QJsonValue &v : sv.toObject()["steps"].toArray()) {
            const QJsonObject st = v.toObject();
            if (!st.contains("seconds"))
                continue;
            inSteps += st["seconds"].toDouble();
            timed.append({st["seconds"].toDouble(),
                          QString("session %1: %2").arg(st["session"].toInt()).arg(st["name"].toString())});
        }
    // Longest first, so the loop below prints the slowest twelve, while the heading counts all
    // timed steps: with 40 of them it says 40 and lists 12.
    std::sort(timed.begin(), timed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    fprintf(stderr, "== slowest steps (%.1f s in %d steps)\n", inSteps, int(timed.size()));
    for (int i = 0; i < timed.size() && i < 12; ++i)
        fprintf(stderr, "   %6.1f s  %s\n", timed[i].first, timed[i].second.toUtf8().constData());
    // Phases are kept in milliseconds: 1530 prints as 1.5 s.
    for (const auto &phase : phases)
        fprintf(stderr, "   %6.1f s  (%s)\n", phase.second / 1000.0, phase.first.toUtf8().constData());
    fprintf(stderr, "== walk %s in %.1f s\n", passed ? "passed" : "FAILED", clock.elapsed() / 1000.0);
    return passed ? 0 : 1;
}
}

// One binary plays every part, and the first option found in the order below decides which. No
// application object is made before that choice, since a process may have only one and the
// sessions with a window need a different kind from the orchestrating walk.
int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--session") == 0)
            return Walk::runSession(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--laser-on") == 0)
            return Walk::runLaserSession(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--import-session") == 0)
            return Walk::runImportSession(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--shots-phase") == 0)
            return Walk::runShotsPhase(argc, argv);
    // The match is exact, so "--shots-phase" is not mistaken for this option. A "--shots" without
    // a value after it is not taken here.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--shots") == 0) {
            QCoreApplication app(argc, argv);
            return Walk::takeShots(QString::fromLocal8Bit(argv[i + 1]));
        }
    return orchestrate(argc, argv);
}
