#pragma once

#include <QString>

// What the status bar says about the operator's commands. Each command replaces the line when it
// starts (its name; an acquisition's progress adds the seconds to it) and again with its own
// outcome when it ends, so no report outlives the command it belongs to. Acquisitions end later,
// in the window's end of an acquisition; the report remembers which command that end belongs to.
class CommandReport
{
public:
    // A command starts: the text is its name. A continuous run says that it is acquiring.
    QString begin(const QString &name, bool continuousRun = false);
    // The command ends now: "<name>：完成", or "<name>：未完成" when it did not do its work (the
    // empty text when no command waits for its end). A
    // continuous run that goes on keeps its line after this report. A stop ends the run; the
    // acquisitions already under way may still end after it, and they repeat the stop's report.
    QString end(bool done = true, bool lateAcquisitionsFollow = false);
    // The command was refused before it started, or its acquisition failed: the reason is its report.
    QString refuse(const QString &why);
    // One acquisition ended. The command waiting for it reports "<name>：完成"; a continuous run
    // that goes on keeps its line (the empty text: leave the status as it is); an acquisition no
    // command of the window started reports the general "操作完成".
    QString acquisitionEnded(bool runGoesOn);
    // The same for an acquisition whose frame was measured but means nothing: "<name>：<why>"
    // (the why alone when no command waits), also while a continuous run goes on.
    QString acquisitionEnded(bool runGoesOn, const QString &why);
    // A device scan ended with this many spectrometers found: "<name>：完成，找到<n>台设备"; none is
    // "没有找到合适的光谱仪器设备", or, with the simulated spectrometer listed in their place (standIn),
    // "<name>：没有找到光谱仪，列出的是模拟光谱仪", and with the serial lines beside it on which a
    // spectrometer answered the scan, "<name>：没有找到USB光谱仪，列出的是模拟光谱仪和<k>台应答的串口光谱仪".
    QString scanEnded(const QString &name, int found, bool standIn = false, int serialLines = 0);
    // A command that ended at once with its own outcome text (the serial spectrometer's open and
    // close): the text is its report, as a refusal's is.
    QString told(const QString &outcome);

    // The command whose outcome is still to come (empty when none).
    QString pending() const { return pendingName; }

private:
    static QString doneText(const QString &name);

    void startAfresh();

    QString pendingName;
    // The continuous run that a command given during it returns to.
    QString runName;
    // The report that late acquisitions after a stop repeat.
    QString lastWord;
};
