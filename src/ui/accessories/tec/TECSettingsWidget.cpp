/*
 * Runs the cooler dialog from its first module check to the writing of new targets. The
 * constructor builds the widgets and starts the check. Its result arrives in checkTECModuleFinish,
 * which creates the table rows and asks for a first reading with targets. Later readings fill in
 * the current temperatures only and are made on the GUI thread. The member modules stays 0 until
 * the check has found something, and refreshing, automatic refresh and saving all test it first.
 * Code that fills the table blocks its signals, because itemChanged is treated as an edit by the
 * operator.
 */
#include "ui/accessories/tec/TECSettingsWidget.h"
#include "ui/widgets/DialogCloseButton.h"
#include "measurement/SessionSpectrometers.h"
#include "measurement/SpectrometerModels.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ui/accessories/tec/PoolDelivery.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/SwitchButton.h"
#include "accessories/tec/TecTargetLimits.h"
#include "app/WorkbenchCodes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The period of a repeating timer, not a deadline: the check is not cancelled when it elapses.
constexpr int kCheckTimeoutMs = 5000;
constexpr int kAutoRefreshMs = 3000;
constexpr int kRowHeight = 35;
constexpr int kCellFontPoints = 14;
constexpr int kStatusFontPoints = 11;
// The onboard board takes at most this many targets and switches.
constexpr int kOnboardWrittenRows = 5;
// The switch column exists for the onboard type only; the controller's table is cut to the first
// two columns.
enum Column { TargetColumn = 0, CurrentColumn = 1, SwitchColumn = 2 };

// The texts of the dialog's own widgets are translated in the context of its form.
QString ui(const char *text)
{
    return QCoreApplication::translate("TECSettingsWidgetUI", text);
}

QTableWidgetItem *cellItem(const QString &text, bool editable)
{
    // The item has no owner until createRows passes it to setItem, which gives it to the table.
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    QFont font = item->font();
    font.setPointSize(kCellFontPoints);
    item->setFont(font);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
} // namespace

// Inside the body, spectrometers, spectrometerKey and tecType name the parameters, not the members
// of the same names.
TECSettingsWidget::TECSettingsWidget(SessionSpectrometers &spectrometers, const QString &spectrometerKey, int tecType, QWidget *parent)
    : QDialog(parent), spectrometerKey(spectrometerKey), tecType(tecType),
      spectrometers(spectrometers)
{
    qRegisterMetaType<OnboardTecReadings>();
    buildWidgets();
    // buildWidgets always makes three columns, so the cut to two has to come after it.
    if (tecType == TEC_TYPE_CONTROLLER)
        TECTableWidget->setColumnCount(2);

    specNameLabel->setText(spectrometerKey);
    // Without a key no check is started, so modules stays 0 and refreshing or saving only reports
    // that no module was found.
    if (!spectrometerKey.isEmpty()) {
        statusLabel->setText(tr("正在检测TEC模块..."));
        // The control object is fetched here on the GUI thread, when the capture is initialised;
        // the pool thread only calls checkModules on it and touches neither the dialog nor the
        // session.
        runAndDeliver(
            this, [control = spectrometers.models().onboardTec(spectrometerKey, tecType)] { return control.checkModules(); },
            [](TECSettingsWidget *w, const OnboardTecCheck &check) { w->checkTECModuleFinish(check.count, check.version); });
        // The result is delivered through the event queue, so checkTECModuleFinish cannot run
        // before this id is stored and will find the timer to stop.
        checkTimerId = startTimer(FixedWaits::ms(kCheckTimeoutMs));
    } else {
        specNameLabel->setText(tr("未连接光谱仪"));
    }

    connect(saveTECConfigBtn, &QPushButton::clicked, this, &TECSettingsWidget::onSaveTECConfigBtnClicked);
    connect(TECTableWidget, &QTableWidget::itemChanged, this, &TECSettingsWidget::onTableWidgetItemChanged);
    connect(refreshBtn, &QPushButton::clicked, this, &TECSettingsWidget::onRefreshClicked);
    connect(autoRefreshTemperatureCheckBox, &QCheckBox::stateChanged, this, &TECSettingsWidget::onAutoRefreshChanged);
    addDialogCloseButton(this);
}

TECSettingsWidget::~TECSettingsWidget() = default;

// Creates the widgets with three table columns and no rows; the rows follow once the number of
// modules is known. The constructor connects the signals afterwards, so nothing set here reaches a
// handler.
void TECSettingsWidget::buildWidgets()
{
    setObjectName("TECSettingsWidgetUI");
    setWindowTitle(ui("TEC设置界面"));
    resize(417, 396);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(ui("光谱仪名称:"), this));
    specNameLabel = new QLabel(ui("无"), this);
    specNameLabel->setObjectName("specNameLabel");
    top->addWidget(specNameLabel, 1);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName("tabWidget");
    tabWidget->setTabsClosable(false);
    TEC_tab = new QWidget(tabWidget);
    TEC_tab->setObjectName("TEC_tab");
    tabWidget->addTab(TEC_tab, ui("TEC设置"));

    statusLabel = new QLabel(TEC_tab);
    statusLabel->setObjectName("statusLabel");
    QFont statusFont = statusLabel->font();
    statusFont.setPointSize(kStatusFontPoints);
    statusLabel->setFont(statusFont);
    versionLabel = new QLabel(tr("版本:"), TEC_tab);
    versionLabel->setObjectName("versionLabel");
    versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(statusLabel, 1);
    statusRow->addWidget(versionLabel);

    TECTableWidget = new QTableWidget(TEC_tab);
    TECTableWidget->setObjectName("TECTableWidget");
    TECTableWidget->setColumnCount(3);
    TECTableWidget->setHorizontalHeaderLabels({ ui("目标温度"), ui("当前温度"), ui("开关") });
    TECTableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // With the minimum equal to the default height, a row can be dragged taller but not below 35
    // pixels.
    TECTableWidget->verticalHeader()->setMinimumSectionSize(kRowHeight);
    TECTableWidget->verticalHeader()->setDefaultSectionSize(kRowHeight);

    saveTECConfigBtn = new QPushButton(ui("保存设置"), TEC_tab);
    saveTECConfigBtn->setObjectName("saveTECConfigBtn");
    refreshBtn = new QPushButton(ui("刷新温度"), TEC_tab);
    refreshBtn->setObjectName("refreshBtn");
    autoRefreshTemperatureCheckBox = new QCheckBox(ui("自动刷新温度"), TEC_tab);
    autoRefreshTemperatureCheckBox->setObjectName("autoRefreshTemperatureCheckBox");
    autoRefreshTemperatureCheckBox->setChecked(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(autoRefreshTemperatureCheckBox);
    buttons->addWidget(refreshBtn);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(saveTECConfigBtn);

    auto *page = new QVBoxLayout(TEC_tab);
    page->addLayout(statusRow);
    page->addWidget(TECTableWidget, 1);
    page->addLayout(buttons);

    // The layouts above were made without a parent; adding them to a layout that is installed on a
    // widget hands over their ownership.
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(tabWidget, 1);
}

// The cell widget is a plain container that centres the switch, so the button has to be looked up
// among its children.
SwitchButton *TECSettingsWidget::rowSwitch(int row) const
{
    if (tecType != TEC_TYPE_ONBOARD || row < 0 || row >= TECTableWidget->rowCount())
        return nullptr;
    QWidget *cell = TECTableWidget->cellWidget(row, SwitchColumn);
    return cell ? cell->findChild<SwitchButton *>() : nullptr;
}

// Ends the check phase. The timer is stopped for either outcome, otherwise its timeout text would
// overwrite the result. With a count of 0 or less no rows are made and modules keeps its 0.
void TECSettingsWidget::checkTECModuleFinish(int count, QString version)
{
    if (checkTimerId != 0) {
        killTimer(checkTimerId);
        checkTimerId = 0;
    }
    if (count <= 0) {
        versionLabel->clear();
        statusLabel->setText(tr("未检测到TEC模块"));
        return;
    }
    {
        // Filling the cells emits itemChanged, and the placeholder "0" would then be tested
        // against the device's limits and might raise a warning. The block ends with this scope,
        // before the first reading is requested.
        const QSignalBlocker blocker(TECTableWidget);
        statusLabel->clear();
        versionLabel->setText(tr("版本") + ":" + version);
        createRows(count);
        modules = count;
    }
    // Returns at once, as a reading with targets goes to the pool; until it arrives the rows show
    // their placeholders.
    refreshTemperature(true);
}

// Fills every row with placeholders, which applyReadings replaces later. The caller must have
// blocked the table's signals.
void TECSettingsWidget::createRows(int count)
{
    TECTableWidget->setRowCount(count);
    if (tecType == TEC_TYPE_CONTROLLER)
        TECTableWidget->setVerticalHeaderLabels({ ui("目标温度"), ui("当前温度") });
    ConfigManager *settings = ConfigManager::getInstance();
    for (int row = 0; row < count; ++row) {
        QTableWidgetItem *target = cellItem(QStringLiteral("0"), true);
        // The placeholder also counts as the last accepted text, so a refused edit has something
        // to fall back on even before the first reading.
        target->setData(LastValidTargetRole, target->text());
        TECTableWidget->setItem(row, TargetColumn, target);
        TECTableWidget->setItem(row, CurrentColumn, cellItem(QString(), false));
        if (tecType != TEC_TYPE_ONBOARD)
            continue;
        auto *cell = new QWidget(TECTableWidget);
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignCenter);
        auto *toggle = new SwitchButton(cell);
        toggle->setSize(80, 30);
        layout->addWidget(toggle);
        TECTableWidget->setCellWidget(row, SwitchColumn, cell);
        // Shows the stored state for now; the first reading with targets sets the switch to what
        // the device reports.
        toggle->setChecked(settings->getMultiChannelCobTecEnabledChannel(row, spectrometerKey));
    }
}

// Both paths end in applyReadings. The reading with targets leaves the GUI free, while the one
// without blocks the GUI thread until the device has answered.
void TECSettingsWidget::refreshTemperature(bool readTargets)
{
    if (modules <= 0) {
        statusLabel->setText(tr("未检测到TEC模块"));
        return;
    }
    const OnboardTecControl control = spectrometers.models().onboardTec(spectrometerKey, tecType);
    const int count = modules;
    if (readTargets) {
        // The control and the count are captured by value, so the pool thread needs no member of
        // the dialog.
        runAndDeliver(
            this, [control, count] { return control.readTemperatures(count, true); },
            [](TECSettingsWidget *w, const OnboardTecReadings &readings) { w->applyReadings(readings); });
        return;
    }
    const OnboardTecReadings readings = control.readTemperatures(count, false);
    // The values are applied on a later pass of the event loop. With the dialog as context object,
    // the call is dropped if the dialog is deleted first.
    QTimer::singleShot(0, this, [this, readings] { applyReadings(readings); });
}

// Copies a reading into the table. Without targets it leaves the target cells and switches alone,
// so edits not yet saved survive every automatic refresh.
void TECSettingsWidget::applyReadings(const OnboardTecReadings &readings)
{
    // Values from the device must not pass through onTableWidgetItemChanged, which would test them
    // as if the operator had typed them.
    const QSignalBlocker blocker(TECTableWidget);
    // The shortest of the three counts wins: with 5 modules, 5 rows and 3 temperatures, rows 0 to
    // 2 are updated and rows 3 and 4 keep their text.
    const int rows = std::min({ modules, TECTableWidget->rowCount(), int(readings.currents.size()) });
    for (int row = 0; row < rows; ++row) {
        if (readings.withTargets && row < readings.targets.size()) {
            if (QTableWidgetItem *target = TECTableWidget->item(row, TargetColumn)) {
                // Cuts the fraction off towards zero, so 25.7 becomes "25" and -10.9 becomes
                // "-10"; the column holds whole degrees only.
                const QString text = QString::number(qlonglong(std::trunc(readings.targets[row])));
                target->setText(text);
                // A target reported by the device is taken as accepted without a limit check and
                // becomes the text a refused edit returns to.
                target->setData(LastValidTargetRole, text);
            }
            // A switch value that is missing or other than 1 is shown as off.
            if (SwitchButton *toggle = rowSwitch(row))
                toggle->setChecked(row < readings.switches.size() && readings.switches[row] == 1);
        }
        QTableWidgetItem *current = TECTableWidget->item(row, CurrentColumn);
        if (!current)
            continue;
        const double celsius = readings.currents[row];
        // A temperature outside the plausible range is taken to mean that no module is connected,
        // and the raw value goes to the debug log only.
        if (OnboardTecControl::isConnectedTemperature(celsius)) {
            current->setText(OnboardTecControl::temperatureText(celsius));
        } else {
            current->setText(tr("未连接"));
            qDebug().noquote() << "TEC temperature out of range: " + QString::number(celsius);
        }
    }
}

void TECSettingsWidget::onRefreshClicked()
{
    // refreshTemperature(false) returns only after the read, so the button stays disabled for its
    // whole length.
    refreshBtn->setEnabled(false);
    refreshTemperature(false);
    refreshBtn->setEnabled(true);
}

void TECSettingsWidget::onAutoRefreshChanged(int state)
{
    if (modules <= 0) {
        statusLabel->setText(tr("未检测到TEC模块"));
        // Unticking the box would emit stateChanged and enter this slot again, so its signals are
        // blocked.
        const QSignalBlocker blocker(autoRefreshTemperatureCheckBox);
        autoRefreshTemperatureCheckBox->setChecked(false);
        return;
    }
    // The first automatic read comes one full period later, not at the tick itself. The manual
    // button is disabled while the timer does its work.
    if (state == Qt::Checked) {
        startAutoRefresh();
        refreshBtn->setEnabled(false);
    } else {
        stopAutoRefresh();
        refreshBtn->setEnabled(true);
    }
}

void TECSettingsWidget::startAutoRefresh()
{
    // A second timer would overwrite the id of the first, which could then no longer be stopped.
    if (autoRefreshTimerId == 0)
        autoRefreshTimerId = startTimer(FixedWaits::ms(kAutoRefreshMs));
}

void TECSettingsWidget::stopAutoRefresh()
{
    if (autoRefreshTimerId != 0) {
        killTimer(autoRefreshTimerId);
        autoRefreshTimerId = 0;
    }
}

// Tells the two timers apart by id. An id of 0 means not running, hence the extra tests.
void TECSettingsWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == autoRefreshTimerId && autoRefreshTimerId != 0) {
        refreshTemperature(false);
    } else if (event->timerId() == checkTimerId && checkTimerId != 0) {
        // The check goes on in the background; only the message changes, showing 1 at the first
        // tick, 2 at the second and so on until checkTECModuleFinish stops the timer.
        statusLabel->setText(tr("TEC模块读取超时 ") + QString::number(timeoutCount));
        ++timeoutCount;
    } else {
        QDialog::timerEvent(event);
    }
}

// Collects the rows, tests the targets, stores the switches in the configuration and then writes
// to the device. Saving and automatic refresh are suspended meanwhile and resumed at the end.
void TECSettingsWidget::onSaveTECConfigBtnClicked()
{
    QPointer<TECSettingsWidget> guard(this);
    saveTECConfigBtn->setEnabled(false);
    // The write processes events between its steps, so a running timer could start a temperature
    // read in the middle of it.
    stopAutoRefresh();

    if (modules < 1) {
        Prompter::instance()->warning(this, tr("警告"), tr("未检测到TEC模块"));
    } else {
        const int rows = TECTableWidget->rowCount();
        QVector<int16_t> targets(rows, 0);
        QVector<uint8_t> switches(rows, 0);
        // Lists the rows that really have a switch; for the controller it stays empty and no
        // switch state is stored.
        QVector<int> switchRows;
        for (int row = 0; row < rows; ++row) {
            if (QTableWidgetItem *target = TECTableWidget->item(row, TargetColumn))
                targets[row] = OnboardTecControl::targetFromText(target->text());
            if (SwitchButton *toggle = rowSwitch(row)) {
                switches[row] = toggle->isChecked() ? 1 : 0;
                switchRows << row;
            }
        }
        // Only the rows the device receives are bound by the limits.
        const int sent = tecType == TEC_TYPE_ONBOARD ? std::min(rows, kOnboardWrittenRows) : std::min(rows, 1);
        const TecTargetLimits limits = TecTargetLimits::forDevice(spectrometerKey);
        bool inside = true;
        // With 8 onboard rows, sent is 5, so only rows 0 to 4 are tested. One target outside the
        // limits stops the whole save before anything is stored or written.
        for (int row = 0; row < sent; ++row)
            inside = inside && limits.contains(targets[row]);
        if (!inside) {
            Prompter::instance()->warning(this, tr("警告"), limits.warningText());
        } else {
            ConfigManager *settings = ConfigManager::getInstance();
            // The switch states are stored before the device is written, so they are kept whatever
            // message the write returns.
            for (int row : switchRows)
                settings->setMultiChannelCobTecEnabledChannel(row, switches[row] == 1, spectrometerKey);
            // The callback reports progress through the guard rather than this, since it may run
            // after the dialog is gone. An empty message at the end means there was nothing to
            // report and becomes the success text.
            QString message = spectrometers.models().onboardTec(spectrometerKey, tecType)
                                  .writeSettings(targets, switches, [guard](const QString &sofar) {
                                      if (guard)
                                          guard->statusLabel->setText(sofar);
                                  });
            // The pause between the writes processes events: the dialog may have been closed.
            if (!guard)
                return;
            if (message.isEmpty())
                message = tr("设置完成");
            // The dialog can also be deleted while this message is open, so the guard is tested
            // again before any member is used.
            Prompter::instance()->information(this, tr("通知"), message, QMessageBox::Ok);
            if (!guard)
                return;
        }
    }

    // The check box was left as it was during the save, so it still tells whether automatic
    // refresh has to resume.
    saveTECConfigBtn->setEnabled(true);
    if (autoRefreshTemperatureCheckBox->isChecked())
        startAutoRefresh();
}

// Accepts or undoes an edit of a target cell. If "-10" was accepted last and the new text is
// refused, the cell returns to "-10" and a warning gives the reason.
void TECSettingsWidget::onTableWidgetItemChanged(QTableWidgetItem *item)
{
    if (!item || item->column() != TargetColumn)
        return;
    const QString text = item->text();
    const QString lastValid = item->data(LastValidTargetRole).toString();
    int16_t target = 0;
    QString refusal;
    TecTargetLimits limits;
    // The limits are looked up only once the text has been parsed, because target holds no entered
    // value before that.
    if (!OnboardTecControl::parseTarget(text, &target)) {
        refusal = tr("目标温度只支持整数类型");
    } else if (!(limits = TecTargetLimits::forDevice(spectrometerKey)).contains(target)) {
        refusal = limits.warningText();
    }
    {
        // Both setData and setText emit itemChanged, which would call this slot again for the same
        // cell.
        const QSignalBlocker blocker(TECTableWidget);
        if (refusal.isEmpty()) {
            item->setData(LastValidTargetRole, text);
            return;
        }
        item->setText(lastValid);
    }
    // The warning comes last, when the cell already shows the accepted text again and item is no
    // longer needed.
    Prompter::instance()->warning(this, tr("警告"), refusal);
}
