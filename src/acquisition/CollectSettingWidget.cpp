/*
 * Builds the panel from the stored switch and writes each later toggle straight back to
 * ConfigManager, so there is no separate save step.
 */
#include "CollectSettingWidget.h"

#include "ConfigManager.h"

#include <QGroupBox>
#include <QMainWindow>
#include <QVBoxLayout>

CollectSettingWidget::CollectSettingWidget(QMainWindow *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    autoProcessBox = new QGroupBox(QString::fromUtf8("数据处理[采集数据后自动数据处理]"), this);
    autoProcessBox->setCheckable(true);
    autoProcessBox->setChecked(ConfigManager::getInstance()->getAutoPress());
    layout->addWidget(autoProcessBox);
    // The stretch takes the spare height, which keeps the box at the top of the panel.
    layout->addStretch();
    // Connected after loading, so loading writes nothing back.
    connect(autoProcessBox, &QGroupBox::toggled, this, &CollectSettingWidget::modeChanged);
}

void CollectSettingWidget::modeChanged(bool on)
{
    ConfigManager::getInstance()->setAutoPress(on);
}
