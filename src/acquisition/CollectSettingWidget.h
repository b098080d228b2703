#pragma once

#include <QWidget>

class QGroupBox;
class QMainWindow;

// The automatic-processing settings panel. This form carries only the master
// switch "数据处理[采集数据后自动数据处理]" (stored as "AutoPress"); it has no step
// boxes, so the automatic processing it switches applies no step.
class CollectSettingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CollectSettingWidget(QMainWindow *parent = nullptr);

    QGroupBox *autoProcessBox = nullptr;

public Q_SLOTS:
    // The master switch toggled: stores "AutoPress".
    void modeChanged(bool on);
};
