/*
 * Rebuilds the board tabs on each scan: the old pages are disconnected and deleted, then one
 * TriggerWidget is made per board index. Tabs and message label take turns, depending on whether a
 * board was counted.
 */
#include "ui/accessories/trigger/TriggerWidgetMgr.h"
#include "ui/widgets/DialogCloseButton.h"

#include "accessories/trigger/TriggerBoards.h"
#include "ui/accessories/trigger/TriggerWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TriggerWidgetMgr::TriggerWidgetMgr(TriggerBoards &boards, QWidget *parent)
    : QWidget(parent), boards(boards)
{
    setWindowTitle(tr("触发板管理器"));
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    scanButton = new QPushButton(tr("扫描设备"), this);
    scanButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    boardTabs = new QTabWidget(this);
    boardTabs->setVisible(false);
    messageLabel = new QLabel(tr("设备未找到"), this);
    messageLabel->setStyleSheet("font-size: 18pt; qproperty-alignment: 'AlignTop | AlignHCenter';");
    layout->addWidget(scanButton);
    layout->addWidget(boardTabs);
    layout->addWidget(messageLabel);
    resize(600, 400);
    connect(scanButton, &QPushButton::clicked, this, &TriggerWidgetMgr::onScanDevices);
    addDialogCloseButton(this);
}

void TriggerWidgetMgr::onScanDevices(bool)
{
    messageLabel->setText(tr("扫描设备中..."));
    // Runs backwards because removeTab shifts the tabs behind the removed one down by one index.
    for (int i = boardTabs->count() - 1; i >= 0; --i) {
        auto *page = qobject_cast<TriggerWidget *>(boardTabs->widget(i));
        if (!page)
            continue;
        // Closes the connection while the page still exists, as TriggerWidget has no destructor
        // that would do it.
        if (page->connectionState == 1)
            page->OpenOrCloseFunc(false);
        boardTabs->removeTab(i);
        // removeTab only detaches the page, so it has to be deleted here.
        delete page;
    }
    const int count = boards.count();
    if (count <= 0) {
        messageLabel->setText(tr("设备未找到"));
        resize(600, 400);
    }
    messageLabel->setVisible(count <= 0);
    boardTabs->setVisible(count > 0);
    for (int i = 0; i < count; ++i) {
        auto *page = new TriggerWidget(boards, i, boardTabs);
        QString title = page->deviceName();
        // An unreadable serial number falls back to a title counted from 1: index 0 becomes "设备1".
        if (title.isEmpty())
            title = tr("设备") + QString::number(i + 1);
        boardTabs->addTab(page, title);
    }
}
