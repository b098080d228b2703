#pragma once

#include <QObject>
#include <QStringList>

// Stands in for the main window's toast: records every showTip it receives.
class TipProbe : public QObject
{
    Q_OBJECT
public:
    QStringList texts;
    QList<int> durations;

    Q_INVOKABLE void showTip(QString text, int ms)
    {
        texts.append(text);
        durations.append(ms);
    }
};
