/*
 * Shows one row of trigger timing: a spin box for each part of the time and, for channel and laser
 * rows, a choice of the timing it inherits from. Each change in a box is copied at once into a
 * member, and time, timingRow and save read those members, not the boxes. load goes the other way:
 * it sets the boxes and lets their signals update the members.
 */
#include "ui/accessories/trigger/ChannelItem.h"

#include "app/ConfigManager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

ChannelItem::ChannelItem(const QString &boardName, const QString &displayName, TriggerItemKind kind,
                         int laserChannel, QWidget *parent)
    : QWidget(parent), laserChannel(laserChannel), boardName(boardName), itemKind(kind)
{
    setObjectName(displayName);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(displayName + ":", this));

    // Only these rows get the inheritance box and the 10 ns box, which is why load tests both
    // pointers before using them.
    const bool delayRow = kind == TriggerChannelKind || kind == TriggerLaserKind;
    if (delayRow) {
        name = canonicalName(displayName, kind, laserChannel);
        // A new row names itself as its source until load or the operator chooses another.
        inheritFrom = name;
        layout->addWidget(new QLabel(tr("继承于:"), this));
        inheritCombo = new QComboBox(this);
        inheritCombo->addItems(canonicalNames());
        // The box is filled and set before the signal is connected, so this selection does not
        // overwrite inheritFrom.
        inheritCombo->setCurrentIndex(inheritCombo->findText(name));
        connect(inheritCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this](int) { inheritFrom = inheritCombo->currentText(); });
        layout->addWidget(inheritCombo);
    }

    struct Part
    {
        // Points to the member that receives the box, so one loop can create all of them.
        QSpinBox **box;
        const char *unit;
        const char *label;
    };
    QVector<Part> parts = {{&secondsBox, "S", "s"}, {&millisecondsBox, "MS", "ms"}, {&microsecondsBox, "US", "us"}};
    if (delayRow)
        parts.append({&tenNanosecondsBox, "NS", "10ns"});
    for (const Part &part : parts) {
        auto *box = new QSpinBox(this);
        // The range is that of uint16_t, so the cast in saveTimeFunc loses nothing.
        box->setRange(0, 65535);
        box->setObjectName(displayName);
        // All boxes share one slot, which reads this property to learn which part of the time has
        // changed.
        box->setProperty("unit", QString::fromLatin1(part.unit));
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &ChannelItem::saveTimeFunc);
        *part.box = box;
        layout->addWidget(box);
        layout->addWidget(new QLabel(QString::fromLatin1(part.label), this));
        layout->addStretch();
    }
    // The laser outputs take no whole seconds, but a stored value is still shown and sent.
    if (kind == TriggerLaserKind)
        secondsBox->setEnabled(false);
}

// The order matters: canonicalName picks the laser entries by index, with channel 1 at 8 and 9 and
// channel 2 at 10 and 11.
QStringList ChannelItem::canonicalNames()
{
    return {tr("通道 1"), tr("通道 2"), tr("通道 3"), tr("通道 4"), tr("通道 5"), tr("通道 6"),
            tr("通道 7"), tr("通道 8"), tr("激光器 通道 1 Q_OUT"), tr("激光器 通道 1 CLK"),
            tr("激光器 通道 2 Q_OUT"), tr("激光器 通道 2 CLK")};
}

// Gives the name under which a row is stored and offered for inheritance. A laser row on channel 2
// whose display name contains "CLK" starts at 10 and takes entry 11, "激光器 通道 2 CLK". A laser
// channel other than 1 or 2, or a name with neither mark, gives an empty name.
QString ChannelItem::canonicalName(const QString &displayName, TriggerItemKind kind, int laserChannel)
{
    if (kind == TriggerChannelKind)
        return displayName;
    if (kind != TriggerLaserKind)
        return QString();
    const QStringList names = canonicalNames();
    const int first = laserChannel == 1 ? 8 : laserChannel == 2 ? 10 : -1;
    if (first < 0)
        return QString();
    if (displayName.contains(QLatin1String("Q_OUT")))
        return names[first];
    if (displayName.contains(QLatin1String("CLK")))
        return names[first + 1];
    return QString();
}

void ChannelItem::saveTimeFunc(int value)
{
    // There is a sender only when a signal made the call; a direct call changes nothing.
    const QObject *box = sender();
    if (!box)
        return;
    const QString unit = box->property("unit").toString();
    const auto part = uint16_t(value);
    if (unit == QLatin1String("S"))
        seconds = part;
    else if (unit == QLatin1String("MS"))
        milliseconds = part;
    else if (unit == QLatin1String("US"))
        microseconds = part;
    else if (unit == QLatin1String("NS"))
        tenNanoseconds = part;
}

TriggerTime ChannelItem::time() const
{
    return {seconds, milliseconds, microseconds, tenNanoseconds};
}

TriggerTiming::Row ChannelItem::timingRow() const
{
    // Built from the current members, so it includes edits that have not been saved.
    return {name, inheritFrom, time()};
}

QString ChannelItem::timingName() const
{
    // Source rows have no canonical name and are stored under a fixed one instead.
    return itemKind == TriggerSourceKind ? sourceTimingName : name;
}

void ChannelItem::load()
{
    uint16_t t10 = 0, us = 0, ms = 0, s = 0;
    QString inherit;
    // The parts run from 10 ns up to seconds here, the reverse of the order in time().
    ConfigManager::getInstance()->getTriggerTiming(&t10, &us, &ms, &s, &inherit, timingName(), boardName);
    // setValue emits valueChanged only if the value differs, and saveTimeFunc then updates the
    // member; a box already at the stored value needs no update.
    secondsBox->setValue(s);
    millisecondsBox->setValue(ms);
    microsecondsBox->setValue(us);
    if (tenNanosecondsBox)
        tenNanosecondsBox->setValue(t10);
    // A stored name that matches no entry leaves the box empty and the row inheriting nothing.
    if (inheritCombo && !inherit.isEmpty())
        inheritCombo->setCurrentIndex(inheritCombo->findText(inherit));
}

// Writes under the same timing name and board that load reads. A source row has nothing to inherit
// from, so it stores an empty name.
void ChannelItem::save() const
{
    const QString inherit = itemKind == TriggerSourceKind ? QString() : inheritFrom;
    ConfigManager::getInstance()->setTriggerTiming(tenNanoseconds, microseconds, milliseconds, seconds, inherit,
                                                   timingName(), boardName);
}
