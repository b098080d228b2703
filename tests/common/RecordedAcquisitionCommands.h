#pragma once

#include "ui/widgets/AcquisitionCommands.h"

#include <QString>
#include <QStringList>

#include <functional>

// The window's acquisition commands as a test sees them: each call recorded by its name
// ("single", "continue", "dark", "signal dark", "light", "period <path> <mode>", "finished"),
// then what the test hangs on the calls (effect: a start, a refusal, a frame); the periodic
// command answers periodStarts.
class RecordedAcquisitionCommands : public AcquisitionCommands
{
public:
    void singleCollect() override { run(QStringLiteral("single")); }
    void continueCollect() override { run(QStringLiteral("continue")); }
    void darkCollect() override { run(QStringLiteral("dark")); }
    void signalDarkCollect() override { run(QStringLiteral("signal dark")); }
    void lightCollect() override { run(QStringLiteral("light")); }
    bool periodCollect(QString path, int mode) override
    {
        run(QStringLiteral("period %1 %2").arg(path).arg(mode));
        return periodStarts;
    }
    void collectFinished() override { run(QStringLiteral("finished")); }

    QStringList calls;
    std::function<void()> effect;
    bool periodStarts = true;

private:
    void run(const QString &name)
    {
        calls << name;
        if (effect)
            effect();
    }
};
