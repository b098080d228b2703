#pragma once

#include "accessories/trigger/TriggerTiming.h"

#include <QList>
#include <QWidget>

#include <cstdint>

class ChannelItem;
class QPushButton;
class TriggerBoards;

// The switch row of one trigger-board output: "打开" switches the output on and
// off, "设置" asks the page to send the output's timing rows.
class setBtnItem : public QWidget
{
    Q_OBJECT
public:
    // boards: the trigger boards the device session reaches, which outlive the row.
    setBtnItem(TriggerBoards &boards, int deviceIndex, TriggerItemKind kind, int channel, QWidget *parent = nullptr);

    TriggerItemKind kind;
    uint16_t channel;
    int deviceIndex;
    bool switchedOn = false;
    // The timing rows whose words this switch sends, in their order; the board page sets them.
    void setTimingRows(const QList<ChannelItem *> &rows) { timingItems = rows; }
    const QList<ChannelItem *> &timingRows() const { return timingItems; }

private:
    friend struct setBtnItemProbe;
    TriggerBoards &boards;
    QList<ChannelItem *> timingItems;
    QPushButton *openButton = nullptr;
    QPushButton *setButton = nullptr;

Q_SIGNALS:
    void sendObject(setBtnItem *item);

public Q_SLOTS:
    // Asks the board for the other state; a refused call keeps state and text.
    void openOrCloseFunc();
};
