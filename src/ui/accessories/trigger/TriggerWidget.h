#pragma once

#include "accessories/trigger/TriggerTiming.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <cstdint>

class ChannelItem;
class QGroupBox;
class QLabel;
class QPushButton;
class setBtnItem;
class TriggerBoards;

// The page of one trigger board: connect it, switch its signal output, its
// source and its outputs, and send their times. Every time sent is stored in the
// board's settings (named by its serial number) and shown again when the page is
// built. The page shows the outputs as off at first; it reads no state from the
// board. A call the board refuses changes nothing on the page and stores nothing.
class TriggerWidget : public QWidget
{
    Q_OBJECT
public:
    // boards: the trigger boards the device session reaches, which outlive the page.
    TriggerWidget(TriggerBoards &boards, int deviceIndex, QWidget *parent = nullptr);

    // The serial number, read from the board once (opened and closed for it) while
    // it is not connected; "" when it could not be read.
    QString deviceName();
    // The words of a row's delay: the given words plus the own times of the row and
    // of the rows it inherits from, each part summed on its own. *status (when
    // given) tells an overflowing part or an inheritance loop.
    QPair<uint32_t, uint32_t> effectiveTime(ChannelItem *row, uint32_t word1, uint32_t word2,
                                            TriggerTiming::ChainStatus *status = nullptr) const;

    int deviceIndex;
    int connectionState = 0;
    bool signalOutputOn = false;
    QString boardName;

private:
    friend struct TriggerWidgetProbe;
    TriggerBoards &boards;
    QPushButton *connectButton = nullptr;
    QLabel *serialLabel = nullptr;
    QGroupBox *controlGroup = nullptr;
    QPushButton *signalOutputButton = nullptr;
    ChannelItem *cycleItem = nullptr;
    ChannelItem *highItem = nullptr;
    setBtnItem *sourceSwitchItem = nullptr;
    QList<ChannelItem *> timingItems;
    QList<setBtnItem *> switchItems;

public Q_SLOTS:
    void OpenOrCloseFunc(bool showMessage);
    void OpenOrCloseFunc();
    void setSourceFunc();
    void setTime(setBtnItem *item);
    void toggleSignalOutput();

private:
    QGroupBox *buildLaserGroup(int laserChannel);
    QGroupBox *buildChannelGroup();
    // The words of each row, or a warning and false when one of them may not be sent.
    bool sendableWords(const QList<ChannelItem *> &rows, QList<QPair<uint32_t, uint32_t>> *words);
    void warnRefused(const QString &text);
};
