#pragma once

#include "accessories/trigger/TriggerTiming.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QComboBox;
class QSpinBox;

// One timing row of a trigger board: a time entered as seconds, milliseconds,
// microseconds and units of 10 ns, and for channel and laser rows the row it
// inherits ("继承于:") its delay from. The row's own time and inheritance are
// stored in the board's settings when the row is sent, and loaded when its page
// is built.
class ChannelItem : public QWidget
{
    Q_OBJECT
public:
    ChannelItem(const QString &boardName, const QString &displayName, TriggerItemKind kind, int laserChannel,
                QWidget *parent = nullptr);

    // The twelve entries of the inheritance box, in order (display texts).
    static QStringList canonicalNames();
    // The canonical name of a channel or laser row (empty for the source rows).
    static QString canonicalName(const QString &displayName, TriggerItemKind kind, int laserChannel);

    TriggerItemKind kind() const { return itemKind; }
    TriggerTime time() const;
    // The row as inheritance sees it.
    TriggerTiming::Row timingRow() const;
    // The settings name: the canonical name, or the given fixed name for a source row.
    QString timingName() const;
    // Source rows are stored under a fixed name ("cycle", "hight").
    void setSourceTimingName(const QString &fixedName) { sourceTimingName = fixedName; }

    // Shows the stored time and inheritance of the row.
    void load();
    // Stores the row's own time and inheritance.
    void save() const;

    QString name;
    QString inheritFrom;
    uint16_t seconds = 0;
    uint16_t milliseconds = 0;
    uint16_t microseconds = 0;
    uint16_t tenNanoseconds = 0;
    int laserChannel = 0;
    QString boardName;

public Q_SLOTS:
    // Stores a box's value into the part its "unit" property names.
    void saveTimeFunc(int value);

private:
    TriggerItemKind itemKind;
    QString sourceTimingName;

private:
    friend struct ChannelItemProbe;
    QSpinBox *secondsBox = nullptr;
    QSpinBox *millisecondsBox = nullptr;
    QSpinBox *microsecondsBox = nullptr;
    QSpinBox *tenNanosecondsBox = nullptr;
    QComboBox *inheritCombo = nullptr;
};
