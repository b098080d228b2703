/*
 * Builds the page of one trigger board and turns its clicks into TriggerBoards calls. The serial
 * number is read first, because the timing rows built afterwards take it as the name of their
 * settings. A click on an output's "设置" reaches setTime, which has sendableWords and effectiveTime
 * add up the inherited delays, sends the words, and lets the rows save themselves only once the
 * board has accepted. The trigger source goes through setSourceFunc instead and inherits nothing.
 * timingItems holds the twelve rows of a possible inheritance chain, switchItems the ten switches
 * wired to setTime.
 */
#include "ui/accessories/trigger/TriggerWidget.h"

#include "ui/accessories/trigger/ChannelItem.h"
#include "ui/widgets/Prompter.h"
#include "accessories/trigger/TriggerBoards.h"
#include "ui/accessories/trigger/setBtnItem.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>


TriggerWidget::TriggerWidget(TriggerBoards &boards, int deviceIndex, QWidget *parent)
    : QWidget(parent), deviceIndex(deviceIndex), boards(boards)
{
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);

    // Information: the serial number is read before its label exists, so the label shows it.
    auto *info = new QGroupBox(tr("信息"), content);
    auto *infoLayout = new QVBoxLayout(info);
    auto *form = new QFormLayout;
    form->addRow(new QLabel(tr("设备id: ") + QString::number(deviceIndex), info));
    // Must also run before the first ChannelItem is built, since the rows get boardName in their
    // constructor and load under it. serialLabel is still null here, which deviceName() allows
    // for.
    deviceName();
    serialLabel = new QLabel(boardName, info);
    form->addRow(tr("序列号: "), serialLabel);
    infoLayout->addLayout(form);
    connectButton = new QPushButton(tr("连接"), info);
    infoLayout->addWidget(connectButton);
    contentLayout->addWidget(info);

    controlGroup = new QGroupBox(tr("控制面板"), content);
    // Stays disabled until OpenOrCloseFunc reaches connectionState 1, so no switch or send can be
    // clicked for a board that is not connected.
    controlGroup->setEnabled(false);
    auto *controls = new QVBoxLayout(controlGroup);
    signalOutputButton = new QPushButton(tr("打开"), controlGroup);
    controls->addWidget(signalOutputButton);

    auto *source = new QGroupBox(tr("触发源"), controlGroup);
    auto *sourceLayout = new QVBoxLayout(source);
    cycleItem = new ChannelItem(boardName, tr("周期"), TriggerSourceKind, 0, source);
    // The fixed name has to be set before load() below, because a source row is looked up under
    // it.
    cycleItem->setSourceTimingName(QStringLiteral("cycle"));
    highItem = new ChannelItem(boardName, tr("高电平"), TriggerSourceKind, 0, source);
    // The spelling is part of the stored settings name; changing it would lose the values saved
    // under it.
    highItem->setSourceTimingName(QStringLiteral("hight"));
    sourceSwitchItem = new setBtnItem(boards, deviceIndex, TriggerSourceKind, 0, source);
    sourceLayout->addWidget(cycleItem);
    sourceLayout->addWidget(highItem);
    sourceLayout->addWidget(sourceSwitchItem);
    cycleItem->load();
    highItem->load();
    controls->addWidget(source);

    auto *lasers = new QGroupBox(tr("激光器"), controlGroup);
    auto *lasersLayout = new QVBoxLayout(lasers);
    lasersLayout->addWidget(buildLaserGroup(1));
    lasersLayout->addWidget(buildLaserGroup(2));
    controls->addWidget(lasers);
    controls->addWidget(buildChannelGroup());
    contentLayout->addWidget(controlGroup);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);

    connect(connectButton, &QPushButton::clicked, this, [this] { OpenOrCloseFunc(true); });
    connect(signalOutputButton, &QPushButton::clicked, this, &TriggerWidget::toggleSignalOutput);
    // setSourceFunc takes no argument, so Qt drops the emitted item. This switch is kept out of
    // switchItems, or a click would reach setTime as well.
    connect(sourceSwitchItem, &setBtnItem::sendObject, this, &TriggerWidget::setSourceFunc);
    // Has to come after both build functions, which fill switchItems: two laser switches and eight
    // channel switches.
    for (setBtnItem *item : qAsConst(switchItems))
        connect(item, &setBtnItem::sendObject, this, &TriggerWidget::setTime);
}

// Builds the two delay rows of one laser channel with a single switch for both. The group starts
// without a parent and is adopted by the layout the caller adds it to.
QGroupBox *TriggerWidget::buildLaserGroup(int laserChannel)
{
    auto *group = new QGroupBox(laserChannel == 1 ? tr("通道 1") : tr("通道 2"));
    auto *layout = new QVBoxLayout(group);
    auto *qout = new ChannelItem(boardName, tr("Q_OUT 输出延时"), TriggerLaserKind, laserChannel, group);
    auto *clk = new ChannelItem(boardName, tr("CLK   输出延时"), TriggerLaserKind, laserChannel, group);
    auto *switchRow = new setBtnItem(boards, deviceIndex, TriggerLaserKind, laserChannel, group);
    // The order counts: setTime sends the first row's words as the first delay and the second
    // row's as the second.
    switchRow->setTimingRows({qout, clk});
    layout->addWidget(qout);
    layout->addWidget(clk);
    layout->addWidget(switchRow);
    timingItems << qout << clk;
    switchItems << switchRow;
    qout->load();
    clk->load();
    return group;
}

// Builds eight channel lines, each with its own switch. The board's channel numbers start at 1 but
// the name list at 0, so n = 3 takes names[2] and sends to channel 3.
QGroupBox *TriggerWidget::buildChannelGroup()
{
    auto *group = new QGroupBox(tr("通道"));
    auto *layout = new QVBoxLayout(group);
    const QStringList names = ChannelItem::canonicalNames().mid(0, 8);
    for (int n = 1; n <= 8; ++n) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        auto *row = new ChannelItem(boardName, names[n - 1], TriggerChannelKind, 0, group);
        auto *switchRow = new setBtnItem(boards, deviceIndex, TriggerChannelKind, n, group);
        switchRow->setTimingRows({row});
        line->addWidget(row);
        line->addWidget(switchRow);
        layout->addLayout(line);
        timingItems << row;
        switchItems << switchRow;
        row->load();
    }
    return group;
}

// A serial number once read is kept. An empty one is tried again at the next call, but only while
// disconnected, because the read opens and closes the board and would disturb a connection in use.
QString TriggerWidget::deviceName()
{
    if (boardName.isEmpty() && connectionState == 0) {
        boardName = boards.serialNumber(deviceIndex);
        if (serialLabel)
            serialLabel->setText(boardName);
    }
    return boardName;
}

// Connects when the state is 0 and disconnects otherwise. A refused call leaves the state as it
// was: after a failed disconnect it is still 1 and the button still reads "断开". With showMessage
// false the outcome is not announced, which a rescan uses.
void TriggerWidget::OpenOrCloseFunc(bool showMessage)
{
    if (connectionState == 0) {
        const bool ok = boards.connect(deviceIndex);
        connectionState = ok ? 1 : 0;
        if (showMessage)
            Prompter::instance()->information(this, tr("信息"), ok ? tr("连接成功") : tr("连接失败"), QMessageBox::Ok);
        connectButton->setText(ok ? tr("断开") : tr("连接"));
    } else {
        const bool ok = boards.disconnect(deviceIndex);
        if (ok)
            connectionState = 0;
        if (showMessage)
            Prompter::instance()->information(this, tr("信息"), ok ? tr("断开成功") : tr("断开失败"), QMessageBox::Ok);
        connectButton->setText(ok ? tr("连接") : tr("断开"));
    }
    // Follows the state and not ok, because a failed disconnect gives ok = false while the board
    // is still connected and its controls must stay usable.
    controlGroup->setEnabled(connectionState == 1);
}

void TriggerWidget::OpenOrCloseFunc()
{
    OpenOrCloseFunc(true);
}

// The button text names the next action, so it reads "关闭" while the output is on. Flag and text
// change only after the board has accepted the new state.
void TriggerWidget::toggleSignalOutput()
{
    if (!boards.setSignalOutput(deviceIndex, !signalOutputOn)) {
        warnRefused(tr("设置失败"));
        return;
    }
    signalOutputOn = !signalOutputOn;
    signalOutputButton->setText(signalOutputOn ? tr("关闭") : tr("打开"));
}

// Period and high time go out in one call, so both rows are saved or neither is.
void TriggerWidget::setSourceFunc()
{
    // The source's own times, without inheritance.
    const TriggerWords period = TriggerTiming::toWords(cycleItem->time());
    const TriggerWords high = TriggerTiming::toWords(highItem->time());
    if (!boards.sendSourceTimes(deviceIndex, period, high)) {
        warnRefused(tr("设置失败"));
        return;
    }
    cycleItem->save();
    highItem->save();
}

// The switch's kind and its number of rows must agree: one row for a channel, two for a laser. Any
// other combination is dropped without a message, and nothing is sent or saved.
void TriggerWidget::setTime(setBtnItem *item)
{
    if (!item)
        return;
    QList<QPair<uint32_t, uint32_t>> words;
    if (item->kind == TriggerChannelKind && item->timingRows().size() == 1) {
        if (!sendableWords(item->timingRows(), &words))
            return;
        // words[0] exists here because sendableWords appends one pair per row before it returns
        // true.
        if (!boards.sendChannelDelay(deviceIndex, item->channel, {words[0].first, words[0].second})) {
            warnRefused(tr("设置失败"));
            return;
        }
    } else if (item->kind == TriggerLaserKind && item->timingRows().size() == 2) {
        if (!sendableWords(item->timingRows(), &words))
            return;
        if (!boards.sendLaserDelays(deviceIndex, item->channel, {words[0].first, words[0].second},
                                    {words[1].first, words[1].second})) {
            warnRefused(tr("设置失败"));
            return;
        }
    } else {
        return;
    }
    // Saves each row's own time and inheritance, not the summed words. Storing the sum would add
    // the inherited delay a second time after the next load.
    for (ChannelItem *row : qAsConst(item->timingRows()))
        row->save();
}

// Stops at the first row that fails, so a laser whose second row loops sends neither delay. The
// list may then already hold the first row's pair, and callers must not use it after false.
bool TriggerWidget::sendableWords(const QList<ChannelItem *> &rows, QList<QPair<uint32_t, uint32_t>> *words)
{
    for (ChannelItem *row : rows) {
        TriggerTiming::ChainStatus status = TriggerTiming::ChainStatus::Ok;
        const QPair<uint32_t, uint32_t> pair = effectiveTime(row, 0, 0, &status);
        if (status == TriggerTiming::ChainStatus::Loop) {
            warnRefused(tr("继承关系存在循环"));
            return false;
        }
        if (status == TriggerTiming::ChainStatus::Overflow) {
            warnRefused(tr("触发时间超出范围"));
            return false;
        }
        words->append(pair);
    }
    return true;
}

// Gathers all rows afresh on each call, so the sum follows what the rows hold now, sent or not.
// Starting from zero words, a row of 5 µs that inherits from a row of 10 µs comes to 15 µs. A null
// row gives back the start words with status Ok.
QPair<uint32_t, uint32_t> TriggerWidget::effectiveTime(ChannelItem *row, uint32_t word1, uint32_t word2,
                                                       TriggerTiming::ChainStatus *status) const
{
    if (!row) {
        if (status)
            *status = TriggerTiming::ChainStatus::Ok;
        return {word1, word2};
    }
    QVector<TriggerTiming::Row> rows;
    rows.reserve(timingItems.size());
    for (ChannelItem *item : timingItems)
        rows << item->timingRow();
    const TriggerTiming::ChainResult result = TriggerTiming::effectiveTime(rows, row->timingRow(), {word1, word2});
    if (status)
        *status = result.status;
    return {result.words.word1, result.words.word2};
}

void TriggerWidget::warnRefused(const QString &text)
{
    Prompter::instance()->warning(this, tr("警告"), text, QMessageBox::Ok);
}
