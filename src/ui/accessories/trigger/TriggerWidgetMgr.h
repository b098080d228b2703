#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;

// The window that finds the trigger boards attached to the PC and shows one
// page (TriggerWidget) per board. A scan disconnects every connected board
// silently and builds the pages anew; closing the window only hides it.
class TriggerWidgetMgr : public QWidget
{
    Q_OBJECT
public:
    explicit TriggerWidgetMgr(QWidget *parent = nullptr);

private:
    friend struct TriggerWidgetMgrProbe;
    QPushButton *scanButton = nullptr;
    QTabWidget *boardTabs = nullptr;
    QLabel *messageLabel = nullptr;

public Q_SLOTS:
    void onScanDevices(bool checked = false);
};
