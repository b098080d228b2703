#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <mutex>

// What a fake laser was asked and how its light changed, each with the steady
// clock (ns, the clock the simulated SDK stamps its calls with).
class LaserCallLog
{
public:
    struct Level
    {
        qint64 ns = 0;
        bool emission = false;
        double power = 0.0;
    };

    static qint64 now();

    void call(const QString &text);
    // Records the light after a change.
    void level(bool emission, double power);

    QStringList calls() const;
    QVector<qint64> callTimes() const;
    QVector<Level> levels() const;
    bool emitting() const;
    void clear();

private:
    mutable std::mutex lock;
    QStringList callTexts;
    QVector<qint64> times;
    QVector<Level> history;
};
