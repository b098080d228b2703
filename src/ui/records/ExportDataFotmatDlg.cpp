/*
 * Lets the user edit the x clip window and the y rounding that ConfigManager holds. The
 * constructor loads the stored values into the fields and controls; from then on each control's
 * slot copies its new value into a field and restarts one shared timer. When that timer fires,
 * saveSettings hands the fields back to ConfigManager. A nonzero timer id marks a change still
 * waiting, which the closing paths check before they let the dialog go.
 */
#include "ui/records/ExportDataFotmatDlg.h"
#include "ui/widgets/DialogCloseButton.h"

#include "app/ConfigManager.h"
#include "processing/YRounding.h"
#include "ui_ExportDataFotmatDlg.h"

#include <QCloseEvent>
#include <QTimerEvent>

namespace {
constexpr int SaveDelayMs = 500;
}

ExportDataFotmatDlg::ExportDataFotmatDlg(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ExportDataFotmatDlgClass)
{
    ui->setupUi(this);
    setWindowTitle(tr("导出数据格式设置"));
    // An item's position, not its data, is loaded and saved as the rounding mode, so the order of
    // these four lines gives the stored numbers their meaning.
    ui->roundingMode->addItem(tr("向上取整"), int(YRoundingCeil));
    ui->roundingMode->addItem(tr("向下取整"), int(YRoundingFloor));
    ui->roundingMode->addItem(tr("四舍五入"), int(YRoundingHalfUp));
    ui->roundingMode->addItem(tr("截断（朝零方向）"), int(YRoundingTowardZero));

    ConfigManager *settings = ConfigManager::getInstance();
    clipEnabled = settings->getXAxisClip(&clipStart, &clipEnd);
    ui->XAxisClip->setChecked(clipEnabled);
    ui->xClipStart->setValue(clipStart);
    ui->xClipEnd->setValue(clipEnd);
    roundingEnabled = settings->getYAxisRounding(&roundingMode);
    ui->YAxisDataRounding->setChecked(roundingEnabled);
    ui->roundingMode->setCurrentIndex(roundingMode);

    // Connected once filled, so filling starts no save.
    connect(ui->XAxisClip, &QGroupBox::clicked, this, &ExportDataFotmatDlg::onXAxisClipEnableChanged);
    connect(ui->xClipStart, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ExportDataFotmatDlg::onXAxisClipStartChanged);
    connect(ui->xClipEnd, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ExportDataFotmatDlg::onXAxisClipEndChanged);
    connect(ui->YAxisDataRounding, &QGroupBox::clicked, this, &ExportDataFotmatDlg::onYAxisDataRoundingEnableChanged);
    connect(ui->roundingMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ExportDataFotmatDlg::onYAxisRoundingModeCurrentIndexChanged);
    addDialogCloseButton(this);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
ExportDataFotmatDlg::~ExportDataFotmatDlg() = default;

void ExportDataFotmatDlg::onXAxisClipEnableChanged(bool on)
{
    clipEnabled = on;
    restartSaveTimer();
}

void ExportDataFotmatDlg::onXAxisClipStartChanged(double)
{
    clipStart = ui->xClipStart->value();
    showClipWarning();
    restartSaveTimer();
}

void ExportDataFotmatDlg::onXAxisClipEndChanged(double)
{
    clipEnd = ui->xClipEnd->value();
    showClipWarning();
    restartSaveTimer();
}

void ExportDataFotmatDlg::onYAxisDataRoundingEnableChanged(bool on)
{
    roundingEnabled = on;
    restartSaveTimer();
}

void ExportDataFotmatDlg::onYAxisRoundingModeCurrentIndexChanged(int)
{
    roundingMode = ui->roundingMode->currentIndex();
    restartSaveTimer();
}

void ExportDataFotmatDlg::showClipWarning()
{
    // Equal bounds give no warning. The text blocks nothing: reversed bounds are still saved.
    ui->statusTipLabel->setText(clipStart > clipEnd ? tr("起始点大于截止点配置将不生效") : QString());
}

// Replacing the running timer turns a burst of edits into one save: changes at 0, 300 and 700 ms
// are written at about 1200 ms.
void ExportDataFotmatDlg::restartSaveTimer()
{
    if (saveTimerId != 0)
        killTimer(saveTimerId);
    saveTimerId = startTimer(SaveDelayMs, Qt::CoarseTimer);
}

void ExportDataFotmatDlg::saveSettings()
{
    ConfigManager *settings = ConfigManager::getInstance();
    settings->setXAxisClip(clipEnabled, clipStart, clipEnd);
    settings->setYAxisRounding(roundingEnabled, roundingMode);
    // The timer would repeat until killed. The zero id then tells closeEvent and done that nothing
    // is waiting, so closing does not save twice.
    if (saveTimerId != 0)
        killTimer(saveTimerId);
    saveTimerId = 0;
}

void ExportDataFotmatDlg::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != saveTimerId || saveTimerId == 0)
        return;
    saveSettings();
}

void ExportDataFotmatDlg::closeEvent(QCloseEvent *event)
{
    // A change of the last half second is written now, so the window reloads it.
    if (saveTimerId != 0)
        saveSettings();
    QDialog::closeEvent(event);
}

void ExportDataFotmatDlg::done(int result)
{
    // Saving comes before the base call, which ends the dialog, so a caller that reads the
    // settings after exec() finds the new ones.
    if (saveTimerId != 0)
        saveSettings();
    QDialog::done(result);
}
