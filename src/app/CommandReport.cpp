#include "app/CommandReport.h"

#include <QCoreApplication>

namespace {
QString text(const char *source, int n = -1)
{
    return QCoreApplication::translate("CommandReport", source, nullptr, n);
}
} // namespace

QString CommandReport::doneText(const QString &name)
{
    return text("%1：完成").arg(name);
}

void CommandReport::startAfresh()
{
    pendingName.clear();
    lastWord.clear();
}

QString CommandReport::begin(const QString &name, bool continuousRun)
{
    startAfresh();
    pendingName = name;
    if (continuousRun) {
        runName = name;
        return text("%1：采集中").arg(name);
    }
    return name;
}

QString CommandReport::end(bool done, bool lateAcquisitionsFollow)
{
    // No command is waiting for its end (it was reported already): the line stays.
    if (pendingName.isEmpty())
        return QString();
    const QString report = done ? doneText(pendingName) : text("%1：未完成").arg(pendingName);
    startAfresh();
    if (lateAcquisitionsFollow) {
        // A stop: the run is over.
        runName.clear();
        lastWord = report;
    } else {
        // A run that goes on gets the line back after this report.
        pendingName = runName;
    }
    return report;
}

QString CommandReport::refuse(const QString &why)
{
    startAfresh();
    // A run that goes on keeps the line it had; the refusal stands until the next command.
    pendingName = runName;
    return why;
}

QString CommandReport::acquisitionEnded(bool runGoesOn)
{
    if (runGoesOn && !runName.isEmpty() && pendingName == runName)
        return QString();
    if (pendingName.isEmpty())
        return lastWord.isEmpty() ? text("操作完成") : lastWord;
    const QString report = doneText(pendingName);
    // A command given during a continuous run hands the line back to the run once it is done,
    // without overwriting its own outcome.
    if (runGoesOn && !runName.isEmpty()) {
        pendingName = runName;
    } else {
        pendingName.clear();
        runName.clear();
    }
    return report;
}

QString CommandReport::acquisitionEnded(bool runGoesOn, const QString &why)
{
    if (why.isEmpty())
        return acquisitionEnded(runGoesOn);
    const QString name = pendingName;
    // The command's book-keeping as for any end; only the line says what went wrong.
    acquisitionEnded(runGoesOn);
    return name.isEmpty() ? why : text("%1：%2").arg(name, why);
}

QString CommandReport::scanEnded(const QString &name, int found, bool standIn, int serialLines)
{
    startAfresh();
    runName.clear();
    // The stand-in is no device found: the line says that it is what the list offers, beside the
    // serial lines on which a spectrometer answered the scan.
    if (found <= 0 && standIn && serialLines > 0)
        return text("%1：没有找到USB光谱仪，列出的是模拟光谱仪和%2台应答的串口光谱仪").arg(name).arg(serialLines);
    if (found <= 0 && standIn)
        return text("%1：没有找到光谱仪，列出的是模拟光谱仪").arg(name);
    if (found <= 0)
        return text("没有找到合适的光谱仪器设备");
    // "done" alone does not tell an operator whether the spectrometer just plugged in was seen.
    // The count chooses the translation's plural form ("1 device", "3 devices").
    return text("%1：完成，找到%2台设备", found).arg(name).arg(found);
}

QString CommandReport::told(const QString &outcome)
{
    return refuse(outcome);
}
