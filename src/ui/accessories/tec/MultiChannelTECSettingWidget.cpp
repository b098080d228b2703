/*
 * Holds one tab per TEC module of the chosen spectrometer and refreshes only the tab on top.
 * Choosing a spectrometer or changing the module count leads to rebuild, which replaces all pages
 * and stores the count. A periodic timer drives the refreshes and pauses them while the workbench
 * is busy. A page's refresh can wait in a local event loop, so the timer handling, the closing and
 * the deletion checks are arranged around that.
 */
#include "ui/accessories/tec/MultiChannelTECSettingWidget.h"
#include "ui/widgets/DialogCloseButton.h"
#include "measurement/SessionSpectrometers.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ui/accessories/tec/MultiChannelTECItem.h"
#include "app/WorkbenchState.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kRefreshMs = 3000;
constexpr int kMinModules = 1;
constexpr int kMaxModules = 254;
} // namespace

MultiChannelTECSettingWidget::MultiChannelTECSettingWidget(SessionSpectrometers &spectrometers, const WorkbenchState *state, QWidget *parent)
    : QWidget(parent), state(state),
      spectrometers(spectrometers)
{
    setWindowTitle(tr("多通道TEC设置"));
    specBox = new QComboBox(this);
    countBox = new QSpinBox(this);
    countBox->setRange(kMinModules, kMaxModules);
    auto *form = new QFormLayout;
    form->addRow(tr("光谱仪:"), specBox);
    form->addRow(tr("模块数量:"), countBox);
    messageLabel = new QLabel(this);
    tabs = new QTabWidget(this);
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(messageLabel);
    layout->addWidget(tabs, 1);

    // The combo is filled before its signal is connected, so the initial selection triggers
    // nothing; the direct call further down builds the first pages.
    specBox->addItems(spectrometers.keys());
    if (specBox->count() > 0)
        specBox->setCurrentIndex(0);
    connect(specBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onCurrentSpecIndexChanged(specBox->itemText(index)); });
    // editingFinished comes on Enter or loss of focus, so typing 12 does not first build a single
    // page for the 1.
    connect(countBox, &QSpinBox::editingFinished, this, &MultiChannelTECSettingWidget::onModulesCountChanged);
    connect(tabs, &QTabWidget::currentChanged, this, &MultiChannelTECSettingWidget::onTabCurrentChanged);

    onCurrentSpecIndexChanged(specBox->currentText());
    // rebuild starts the timer too, but it is not reached when there is no spectrometer.
    startRefreshTimer();
    resize(430, 560);
    addDialogCloseButton(this);
}

MultiChannelTECSettingWidget::~MultiChannelTECSettingWidget() = default;

MultiChannelTECItem *MultiChannelTECSettingWidget::page(int index) const
{
    return qobject_cast<MultiChannelTECItem *>(tabs->widget(index));
}

void MultiChannelTECSettingWidget::onCurrentSpecIndexChanged(const QString &key)
{
    if (key.isEmpty()) {
        messageLabel->setText(tr("请先选择光谱仪"));
        messageLabel->setVisible(true);
        tabs->setVisible(false);
        return;
    }
    messageLabel->setVisible(false);
    tabs->setVisible(true);
    // The stored count is one byte; the box holds 1 to 254 modules.
    const int stored = int(uint8_t(ConfigManager::getInstance()->getMultiChannelTecModuleCount(key)));
    // A stored 0 becomes 1 and 255 becomes 254. setValue does not emit editingFinished, so the
    // pages are not built twice.
    countBox->setValue(std::clamp(stored, kMinModules, kMaxModules));
    rebuild(key, countBox->value());
}

void MultiChannelTECSettingWidget::onModulesCountChanged()
{
    const QString key = specBox->currentText();
    if (key.isEmpty())
        return;
    // Losing focus with an unchanged count ends up here as well; the check keeps the existing
    // pages and their state.
    if (countBox->value() != tabs->count() || key != pagesKey)
        rebuild(key, countBox->value());
}

void MultiChannelTECSettingWidget::rebuild(const QString &key, int count)
{
    // A probe of the first page waits in a local event loop; a second rebuild
    // asked for meanwhile would interleave with this one.
    if (rebuilding)
        return;
    rebuilding = true;
    stopRefreshTimer();
    {
        // Removing and adding tabs changes the current one; unblocked, onTabCurrentChanged would
        // refresh pages in the middle of the rebuild.
        const QSignalBlocker blocker(tabs);
        while (tabs->count() > 0) {
            QWidget *old = tabs->widget(0);
            tabs->removeTab(0);
            // removeTab only detaches a page without deleting it. Deletion is left to the event
            // loop, since the page may still be inside one of its own calls.
            old->deleteLater();
        }
        for (int i = 1; i <= count; ++i)
            tabs->addTab(new MultiChannelTECItem(spectrometers, key, uint8_t(i), tabs), tr("模块%1").arg(i));
        tabs->setCurrentIndex(0);
    }
    pagesKey = key;
    startRefreshTimer();
    ConfigManager::getInstance()->setMultiChannelTecModuleCount(uint8_t(count), key);
    // Cleared before the refresh, which may wait in a local loop: a spectrometer chosen during
    // that wait can then rebuild. The refresh comes last because this widget may be gone
    // afterwards.
    rebuilding = false;
    refreshTopPage();
}

// Returns false when the widget was deleted during the refresh; a caller must then leave without
// touching members.
bool MultiChannelTECSettingWidget::refreshTopPage()
{
    QPointer<MultiChannelTECSettingWidget> self(this);
    if (MultiChannelTECItem *top = page(tabs->currentIndex()))
        top->refresh();
    return !self.isNull();
}

void MultiChannelTECSettingWidget::onTabCurrentChanged(int)
{
    // The timer is off during the refresh, so no tick overlaps it, and the next one comes a full
    // interval later.
    stopRefreshTimer();
    if (!refreshTopPage())
        return;
    startRefreshTimer();
}

void MultiChannelTECSettingWidget::startRefreshTimer()
{
    stopRefreshTimer();
    refreshTimerId = startTimer(FixedWaits::ms(kRefreshMs));
}

void MultiChannelTECSettingWidget::stopRefreshTimer()
{
    if (refreshTimerId != 0) {
        killTimer(refreshTimerId);
        refreshTimerId = 0;
    }
}

void MultiChannelTECSettingWidget::timerEvent(QTimerEvent *event)
{
    if (closePending) {
        // closeEvent refuses while a timer id is set, so the timer has to be stopped before
        // close().
        stopRefreshTimer();
        close();
        return;
    }
    if (event->timerId() != refreshTimerId || refreshTimerId == 0) {
        QWidget::timerEvent(event);
        return;
    }
    // Without a workbench state, refreshing is never paused.
    if (state && !state->isIdle()) {
        // The line is otherwise kept for the missing spectrometer; it shows while acquiring.
        messageLabel->setText(tr("测量过程中,停止刷新温度"));
        messageLabel->setVisible(true);
        return;
    }
    // Removes the pause notice after a measurement; with no spectrometer chosen, the request to
    // select one stays.
    if (!specBox->currentText().isEmpty())
        messageLabel->setVisible(false);
    refreshTopPage();
}

// Closing takes two passes: the first hides the window and keeps the timer, and the next tick, at
// most one interval later, stops it and closes for real.
void MultiChannelTECSettingWidget::closeEvent(QCloseEvent *event)
{
    // A page may be inside its refresh; the next tick, which refreshes nothing, closes the window.
    if (refreshTimerId != 0) {
        event->ignore();
        hide();
        closePending = true;
        return;
    }
    QWidget::closeEvent(event);
}
