#pragma once

#include "app/TipSink.h"

#include <QList>
#include <QString>
#include <QStringList>

// Stands in for the main window's toast: records every tip it receives.
class TipProbe : public TipSink
{
public:
    QStringList texts;
    QList<int> durations;

    void showTip(const QString &text, int ms) override
    {
        texts.append(text);
        durations.append(ms);
    }
};
