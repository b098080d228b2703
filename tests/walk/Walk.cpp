/*
 * Gives an in-process GUI test its waits, its child Python runs, its throwaway folders and its
 * scripted answers to message boxes. Waiting pumps Qt events on the calling thread, so the program
 * under test keeps working between checks of a condition. The prompter and the waits meet in one
 * shared log: answering a box appends an entry, and a wait that watches the prompter reads the
 * entries added since it began. Failed expectations leave as exceptions, while Python runs report
 * through a flag.
 */
#include "Walk.h"

#include "records/PeakRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace Walk {

// The condition is tested before any event runs, so one that already holds returns at once. It is
// called repeatedly and must bear that.
bool waitFor(const std::function<bool()> &condition, int ceilingMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (condition())
            return true;
        // The last test catches a condition that came true during the final round of events, after
        // the test above.
        if (clock.elapsed() > ceilingMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not carry out deleteLater() requests when called like this, so they
        // are delivered by hand. Without it, a condition waiting for an object to go away could
        // wait until the ceiling.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A short sleep keeps an idle wait from spinning a core, as processEvents returns at once
        // when nothing is pending.
        QThread::msleep(2);
    }
}

// While null, no box ends a wait early. The pointer must not outlive its prompter, because expect
// reads the log through it.
WalkPrompter *watchedPrompter = nullptr;

void expect(const QString &action, const QString &expected, const std::function<bool()> &condition,
            const std::function<QString()> &describe, int ceilingMs)
{
    // A refusal or error box while waiting ends the wait: the program said why it will not come.
    const int promptsBefore = watchedPrompter ? watchedPrompter->log.size() : 0;
    QString refusal;
    const bool met = waitFor([&] {
        // Tested before the log, so a condition that holds in the same pass as a new error box
        // still counts as met.
        if (condition())
            return true;
        if (watchedPrompter) {
            // Starting at the earlier size keeps boxes from previous steps out of this one. With
            // several new refusals, the last one is reported.
            for (int i = promptsBefore; i < watchedPrompter->log.size(); ++i) {
                const QJsonObject p = watchedPrompter->log[i].toObject();
                const QString kind = p["kind"].toString(), title = p["title"].toString();
                if (kind == "warning" || kind == "critical" ||
                    (kind == "information" && (title == "失败" || title == "错误" || title == "问题")))
                    refusal = "the box \"" + title + "\": " + p["text"].toString();
            }
        }
        return !refusal.isEmpty();
    }, ceilingMs);
    // The lambda also returns true for a refusal, so met alone does not mean success. describe()
    // runs only here, after the wait, and so shows the state at the failure.
    if (!met || !refusal.isEmpty())
        throw Failure(action, expected, refusal.isEmpty() ? describe() : refusal + "; " + describe());
}

QString python(const QString &script, const QStringList &args, bool *ok)
{
    QProcess p;
    startPython(p, script, args);
    return pythonAnswer(p, ok);
}

void startPython(QProcess &p, const QString &script, const QStringList &args)
{
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // With -c, Python puts the arguments after the script into sys.argv from index 1.
    p.start("/usr/bin/python3", QStringList{"-c", script} + args);
}

QString pythonAnswer(QProcess &p, bool *ok)
{
    // A run that ended while the caller did other things has finished too.
    const bool finished = p.waitForFinished(hangCeilingMs)
                          || (p.state() == QProcess::NotRunning && p.error() != QProcess::FailedToStart);
    // Errors go to the walk's own stderr, so the returned answer holds standard output alone.
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        fprintf(stderr, "walk: python: %s\n", err.constData());
    // finished must be part of the test: a process that never started still has exit code 0 and a
    // normal exit status. ok may be null.
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString writeNumbers(const QString &path, const QVector<double> &values)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw Failure("writing " + path, "a writable file", f.errorString());
    QTextStream out(&f);
    // Seventeen significant digits let a double be read back exactly; 0.1 is written as
    // 0.10000000000000001.
    for (double v : values)
        out << QString::number(v, 'g', 17) << '\n';
    return path;
}

// Whatever home held before is deleted, so it must name a folder that can be thrown away.
void makeHome(const QString &home, const QString &serviceFrom)
{
    QDir(home).removeRecursively();
    for (const char *d : {"/app/PyService", "/.local/share", "/.config", "/.cache", "/runtime"}) {
        QDir().mkpath(home + d);
    }
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!serviceFrom.isEmpty())
        QFile::copy(serviceFrom + "/PyService/socketService", home + "/app/PyService/socketService");
}

// The paths must match the folders makeHome creates. env is a copy, so the caller's environment
// stays as it was.
QProcessEnvironment inHome(QProcessEnvironment env, const QString &home)
{
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("TARVEX_APP_DIR", home + "/app");
    return env;
}

QVector<PeakRecord> fortyRamanPeaks()
{
    QVector<PeakRecord> peaks;
    for (int i = 0; i < 40; ++i) {
        PeakRecord p;
        p.peakRamanShift = 400.0 + 71.3 * i;
        // 1e7 divided by nanometres gives cm⁻¹. For i = 0 the shift is 400, so the wavenumber is
        // 12738.85 - 400 = 12338.85 and the wavelength about 810.45 nm.
        p.peakWavenumber = 1e7 / 785.0 - p.peakRamanShift;
        p.peakWavelength = 1e7 / p.peakWavenumber;
        p.peakIndex = 40 + 50 * i;
        // Intensities cycle through seven levels, 1234.5 to 10234.5, so their order differs from
        // the order by shift.
        p.peakIntensity = 1234.5 + 1500.0 * (i % 7);
        p.fwhm = 8.123 + 0.1 * i;
        p.crossingWidth = 8.5 + 0.1 * i;
        p.indexWidth = 6 + i % 5;
        p.area = p.peakIntensity * 9.87;
        p.centre = p.peakRamanShift + 0.123;
        p.centroid = p.peakRamanShift - 0.456;
        peaks << p;
    }
    return peaks;
}

QString sourceDir()
{
    return QString::fromUtf8(TARVEX_SOURCE_DIR);
}

// ---- prompter --------------------------------------------------------------------------------

void WalkPrompter::answer(const QString &textPart, QMessageBox::StandardButton button, bool sticky)
{
    // Rules are tried in the order added, so a sticky rule hides later ones that match the same
    // box.
    rules.append({textPart, button, sticky});
}

// The first rule whose part occurs in the text or the title decides. buttons is not consulted, so
// a rule must name a button the box offers.
QMessageBox::StandardButton WalkPrompter::ruled(const QString &kind, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons, bool *matched)
{
    for (int i = 0; i < rules.size(); ++i) {
        if (text.contains(rules[i].part) || title.contains(rules[i].part)) {
            // Copied first, because removeAt shifts the following rules into this index.
            const QMessageBox::StandardButton b = rules[i].button;
            if (!rules[i].sticky)
                rules.removeAt(i);
            *matched = true;
            // A ruled box bypasses ScriptedPrompter's own handler, so its prompt is recorded here.
            prompts.append({kind, title, text});
            return b;
        }
    }
    *matched = false;
    return QMessageBox::NoButton;
}

// expect looks entries up by these keys and by the kind strings, so a renamed one must change
// there too.
void WalkPrompter::note(const QString &kind, const QString &title, const QString &text, const QString &answer)
{
    QJsonObject o;
    o["kind"] = kind;
    o["title"] = title;
    o["text"] = text;
    o["answer"] = answer;
    log.append(o);
    fprintf(stderr, "walk: %s \"%s\" \"%s\" -> %s\n", kind.toUtf8().constData(), title.toUtf8().constData(),
            text.toUtf8().constData(), answer.toUtf8().constData());
}

// Expands to a whole method body and relies on the parameters being called parent, title, text and
// buttons. The qualified base call avoids virtual dispatch, which would re-enter the override
// endlessly. The answer is logged in hex, so Ok (0x400) reads "400".
#define WALK_BOX(kind, base)                                                                                 \
    {                                                                                                        \
        bool matched = false;                                                                                \
        QMessageBox::StandardButton b = ruled(kind, title, text, buttons, &matched);                         \
        if (!matched)                                                                                        \
            b = ScriptedPrompter::base(parent, title, text, buttons);                                        \
        note(kind, title, text, QString::number(int(b), 16));                                                \
        return b;                                                                                            \
    }

QMessageBox::StandardButton WalkPrompter::information(QWidget *parent, const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons)
WALK_BOX("information", information)
QMessageBox::StandardButton WalkPrompter::warning(QWidget *parent, const QString &title, const QString &text,
                                                  QMessageBox::StandardButtons buttons)
WALK_BOX("warning", warning)
QMessageBox::StandardButton WalkPrompter::critical(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons)
WALK_BOX("critical", critical)
QMessageBox::StandardButton WalkPrompter::question(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons)
WALK_BOX("question", question)

int WalkPrompter::choose(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons,
                         int defaultButton, int escapeButton)
{
    // Rules given to answer() are not tried here; the result comes straight from the base class.
    const int a = ScriptedPrompter::choose(parent, title, text, buttons, defaultButton, escapeButton);
    note("choose", title, text + " [" + buttons.join("|") + "]", QString::number(a));
    return a;
}

QString WalkPrompter::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    const QString a = ScriptedPrompter::getSaveFileName(parent, caption, dir, filter);
    note("save", caption, filter, a);
    return a;
}

QStringList WalkPrompter::getOpenFileNamesAndFilter(QWidget *parent, const QString &caption, const QString &dir,
                                                    const QString &filter, QString *selectedFilter)
{
    const QStringList a = ScriptedPrompter::getOpenFileNamesAndFilter(parent, caption, dir, filter, selectedFilter);
    // Read after the base call, which can set the filter; the pointer may be null, and then no
    // filter is logged.
    note("open", caption, filter, a.join("|") + (selectedFilter ? " (" + *selectedFilter + ")" : QString()));
    return a;
}
}
