#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class TriggerBoards;

// The window that finds the trigger boards attached to the PC and shows one
// page (TriggerWidget) per board. A scan disconnects every connected board
// silently and builds the pages anew; closing the window only hides it.
class TriggerWidgetMgr : public QWidget
{
    Q_OBJECT
public:
    // boards: the trigger boards the device session reaches, which outlive the window.
    explicit TriggerWidgetMgr(TriggerBoards &boards, QWidget *parent = nullptr);

private:
    friend struct TriggerWidgetMgrProbe;
    TriggerBoards &boards;
    QPushButton *scanButton = nullptr;
    QTabWidget *boardTabs = nullptr;
    QLabel *messageLabel = nullptr;

public Q_SLOTS:
    void onScanDevices(bool checked = false);
};
