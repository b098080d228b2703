/*
 * Gives one output two buttons: the first switches it directly through TriggerBoards, while the
 * second only emits sendObject with the item itself and leaves reading and sending the timing rows
 * to the connected page.
 */
#include "ui/accessories/trigger/setBtnItem.h"

#include "ui/widgets/Prompter.h"
#include "accessories/trigger/TriggerBoards.h"

#include <QHBoxLayout>
#include <QPushButton>

setBtnItem::setBtnItem(TriggerBoards &boards, int deviceIndex, TriggerItemKind kind, int channel, QWidget *parent)
    : QWidget(parent), kind(kind), channel(uint16_t(channel)), deviceIndex(deviceIndex), boards(boards)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    openButton = new QPushButton(tr("打开"), this);
    setButton = new QPushButton(tr("设置"), this);
    layout->addWidget(openButton);
    layout->addWidget(setButton);
    connect(openButton, &QPushButton::clicked, this, &setBtnItem::openOrCloseFunc);
    connect(setButton, &QPushButton::clicked, this, [this] { Q_EMIT sendObject(this); });
}

void setBtnItem::openOrCloseFunc()
{
    const bool on = !switchedOn;
    // switchedOn flips only past this check, so after a refusal the next click asks for the same
    // state again.
    if (!boards.switchOutput(deviceIndex, kind, channel, on)) {
        Prompter::instance()->warning(this, tr("警告"), tr("设置失败"), QMessageBox::Ok);
        return;
    }
    openButton->setText(on ? tr("关闭") : tr("开启"));
    switchedOn = on;
}
