/*
 * Shows and edits one TEC module. refresh() first probes for the module; once it is found, the
 * table is built and filled from the module's state, and later refreshes only fetch temperatures
 * on a pool thread. Target edits are checked cell by cell but reach the module only through the
 * save button, which writes all channels together. The fans have their own read and save path. The
 * probing and saving flags keep refresh() from starting work while a probe or a save is letting
 * events through.
 */
#include "ui/accessories/tec/MultiChannelTECItem.h"
#include "ui/widgets/ColumnTitles.h"
#include "measurement/SessionSpectrometers.h"
#include "measurement/SpectrometerModels.h"
#include "accessories/tec/MultiChannelTecModule.h"

#include "app/FixedWaits.h"
#include "ui/accessories/tec/PoolDelivery.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/SwitchButton.h"
#include "accessories/tec/TecTargetLimits.h"
#include "app/WaitProcessingEvents.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kFanTimeoutMs = 5000;
constexpr int kSavePauseMs = 2000;
constexpr int kRowHeight = 40;
constexpr int kValueFontPoints = 16;
// The order must match the header labels set in buildWidgets.
enum Column { ChannelColumn = 0, TargetColumn = 1, MeasuredColumn = 2, SwitchColumn = 3 };

// Makes a centred cell that also stores its text as the last accepted one, so a rejected edit has
// something to return to from the start.
QTableWidgetItem *channelItem(const QString &text, bool large)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    if (large) {
        QFont font = item->font();
        font.setPointSize(kValueFontPoints);
        item->setFont(font);
    }
    item->setData(MultiChannelTECItem::LastValidTargetRole, text);
    return item;
}
} // namespace

MultiChannelTECItem::MultiChannelTECItem(SessionSpectrometers &spectrometers, const QString &spectrometerKey, uint8_t moduleAddress, QWidget *parent)
    : QWidget(parent), spectrometerKey(spectrometerKey), moduleAddress(moduleAddress),
      spectrometers(spectrometers)
{
    // Registers the type with Qt's meta-object system, which queued calls need to copy an argument
    // by its type name.
    qRegisterMetaType<MultiChannelTecTemperatures>();
    buildWidgets();
    // itemChanged also fires for changes made by code, so the methods that fill target or channel
    // cells block the table's signals first.
    connect(channelTable, &QTableWidget::itemChanged, this, &MultiChannelTECItem::onMultiChannelItemChanged);
    connect(saveTecBtn, &QPushButton::clicked, this, &MultiChannelTECItem::onSaveTECConfigButtonClicked);
    connect(readFanBtn, &QPushButton::clicked, this, &MultiChannelTECItem::onReadFanConfigButtonClicked);
    connect(saveFanBtn, &QPushButton::clicked, this, &MultiChannelTECItem::onSaveFanConfigButtonClicked);
    setMinimumSize(430, 380);
}

MultiChannelTECItem::~MultiChannelTECItem() = default;

void MultiChannelTECItem::buildWidgets()
{
    versionLabel = new QLabel(QStringLiteral("-"), this);
    versionLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    messageLabel = new QLabel(this);

    auto *tecGroup = new QGroupBox(tr("多通道TEC"), this);
    channelTable = new QTableWidget(0, 4, tecGroup);
    channelTable->setHorizontalHeaderLabels({ tr("通道"), tr("目标温度 (℃)"), tr("实时温度 (℃)"), tr("开关") });
    channelTable->verticalHeader()->setVisible(false);
    channelTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    channelTable->horizontalHeader()->setStretchLastSection(false);
    channelTable->setColumnWidth(ChannelColumn, 80);
    channelTable->setColumnWidth(SwitchColumn, 90);
    channelTable->horizontalHeader()->setSectionResizeMode(TargetColumn, QHeaderView::Stretch);
    channelTable->horizontalHeader()->setSectionResizeMode(MeasuredColumn, QHeaderView::Stretch);
    channelTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The table as wide as its titles whole, in every language.
    keepColumnTitlesWhole(channelTable);
    saveTecBtn = new QPushButton(tr("保存TEC设置"), tecGroup);
    // Stays disabled until probeModule has found the module, as the table has no rows to save
    // before that.
    saveTecBtn->setEnabled(false);
    auto *tecLayout = new QVBoxLayout(tecGroup);
    tecLayout->addWidget(channelTable, 1);
    tecLayout->addWidget(saveTecBtn);

    auto *fanGroup = new QGroupBox(tr("风扇"), this);
    fanStatusLabel = new QLabel(fanGroup);
    workSpinBox = new QSpinBox(fanGroup);
    cleanSpinBox = new QSpinBox(fanGroup);
    for (QSpinBox *box : { workSpinBox, cleanSpinBox }) {
        box->setStyleSheet(QStringLiteral("QSpinBox { font-size: 20px; }"));
        // Each duration is one byte in units of 10 s, so 6 means 60 s. The casts to uint8_t in
        // onSaveFanConfigButtonClicked rely on this range.
        box->setRange(0, 255);
    }
    auto *form = new QFormLayout;
    form->addRow(tr("工作时长(10s)"), workSpinBox);
    form->addRow(tr("清洗时长(10s)"), cleanSpinBox);
    readFanBtn = new QPushButton(tr("读取风扇配置"), fanGroup);
    saveFanBtn = new QPushButton(tr("保存风扇配置"), fanGroup);
    // Enabled once a fan read has delivered values, so the initial zeros are not written by
    // accident.
    saveFanBtn->setEnabled(false);
    auto *fanButtons = new QHBoxLayout;
    fanButtons->addWidget(readFanBtn);
    fanButtons->addWidget(saveFanBtn);
    auto *fanLayout = new QVBoxLayout(fanGroup);
    fanLayout->addWidget(fanStatusLabel);
    fanLayout->addLayout(form);
    fanLayout->addLayout(fanButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(versionLabel);
    layout->addWidget(messageLabel);
    layout->addWidget(tecGroup, 1);
    layout->addWidget(fanGroup);
}

// Returns null for a row outside the table, which is every row until the module is found. The
// switch sits inside a centring container widget, hence the findChild.
SwitchButton *MultiChannelTECItem::channelSwitch(int row) const
{
    if (row < 0 || row >= channelTable->rowCount())
        return nullptr;
    QWidget *cell = channelTable->cellWidget(row, SwitchColumn);
    return cell ? cell->findChild<SwitchButton *>() : nullptr;
}

void MultiChannelTECItem::setMessage(const QString &text)
{
    messageLabel->setText(text);
    messageLabel->setVisible(!text.isEmpty());
}

void MultiChannelTECItem::refresh()
{
    // A save lets events run during its pause, so ticks can arrive here; they are dropped until it
    // ends.
    if (saving)
        return;
    if (!moduleFound) {
        // probeModule waits in a local event loop, and a tick handled there would otherwise start
        // a second probe inside the first.
        if (!probing)
            probeModule();
        return;
    }
    readTemperatures();
}

// Asks the module on a pool thread whether it is present and waits for the answer in a local event
// loop, so the window stays responsive. If nothing is found, moduleFound stays false and the next
// refresh probes again.
void MultiChannelTECItem::probeModule()
{
    QPointer<MultiChannelTECItem> self(this);
    probing = true;
    // The answer is handed to the GUI thread by a queued call, so only the GUI
    // thread touches it; the state outlives this call should the wait end early.
    struct ProbeState
    {
        bool answered = false;
        bool present = false;
    };
    auto state = std::make_shared<ProbeState>();
    QEventLoop loop;
    // The loop lives on this stack frame; the guarded pointer turns null when it is destroyed, so
    // a late answer does not call quit() on a dead loop.
    QPointer<QEventLoop> waiting(&loop);
    // The module handle is captured by value, so the pool thread never touches the page.
    startOnPool([module = tecModule(), state, waiting] {
        const bool present = module.isPresent();
        // The answer is posted to the application object and not to the page, so it can still be
        // delivered when the page has been deleted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, waiting, present] {
                state->answered = true;
                state->present = present;
                if (waiting)
                    waiting->quit();
            },
            Qt::QueuedConnection);
    });
    // The wait keeps the GUI thread's events flowing: ticks, clicks and tab
    // changes are handled meanwhile, and may delete this page.
    if (!state->answered)
        loop.exec();
    // The page may have been deleted while the loop ran, so no member may be touched before this
    // check.
    if (!self)
        return;
    probing = false;

    // The loop can also end without an answer, for example when the application quits; that counts
    // as not found.
    const bool found = state->answered && state->present;
    if (found) {
        moduleFound = true;
        // The table has to be built before showState, which only fills cells that exist.
        buildChannelTable();
        showState(tecModule().readState());
        setMessage(QString());
    } else {
        setMessage(tr("该模块不存在！"));
    }
    versionLabel->setVisible(found);
    saveTecBtn->setEnabled(found);
}

void MultiChannelTECItem::buildChannelTable()
{
    // Filling the table must not look like user edits to onMultiChannelItemChanged. Only the table
    // widget's own signals are blocked; its model still makes the view repaint.
    const QSignalBlocker blocker(channelTable);
    channelTable->setRowCount(MultiChannelTecModule::kChannels);
    for (int row = 0; row < MultiChannelTecModule::kChannels; ++row) {
        channelTable->setRowHeight(row, kRowHeight);
        channelTable->setItem(row, ChannelColumn, channelItem(tr("通道 %1").arg(row + 1), false));
        channelTable->setItem(row, TargetColumn, channelItem(QStringLiteral("-"), true));
        channelTable->setItem(row, MeasuredColumn, channelItem(QStringLiteral("-"), true));
        auto *cell = new QWidget(channelTable);
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignCenter);
        auto *toggle = new SwitchButton(cell);
        toggle->setSize(80, 30);
        layout->addWidget(toggle);
        channelTable->setCellWidget(row, SwitchColumn, cell);
    }
}

// Fills version, targets, measurements and switches from one state. A list shorter than the table
// is padded: with three targets, the fourth row shows a target of 0, and a row without a switch
// value shows off.
void MultiChannelTECItem::showState(const MultiChannelTecState &state)
{
    versionLabel->setText(tr("固件版本:") + state.version);
    const QSignalBlocker blocker(channelTable);
    for (int row = 0; row < MultiChannelTecModule::kChannels; ++row) {
        const float target = row < state.targets.size() ? state.targets[row] : 0.0f;
        const float measured = row < state.temperatures.size() ? state.temperatures[row] : 0.0f;
        if (QTableWidgetItem *item = channelTable->item(row, TargetColumn)) {
            item->setText(MultiChannelTecModule::valueText(target));
            // The module's own value becomes the accepted one, so a later bad entry falls back to
            // it. The displayed text is stored, which keeps cell and role identical.
            item->setData(LastValidTargetRole, item->text());
        }
        if (QTableWidgetItem *item = channelTable->item(row, MeasuredColumn))
            item->setText(MultiChannelTecModule::valueText(measured));
        if (SwitchButton *toggle = channelSwitch(row))
            toggle->setChecked(row < state.switches.size() && state.switches[row] == 1);
    }
}

void MultiChannelTECItem::readTemperatures()
{
    // Each tick starts its own read; a page deleted before it ends drops the result.
    runAndDeliver(
        this, [module = tecModule()] { return module.readTemperatures(); },
        [](MultiChannelTECItem *page, const MultiChannelTecTemperatures &reading) { page->applyTemperatures(reading); });
}

void MultiChannelTECItem::applyTemperatures(const MultiChannelTecTemperatures &reading)
{
    // A failed read leaves the old temperatures on screen. The counter is never reset, so the
    // number shown is the total for this page: a third failure shows 3 even with good reads in
    // between.
    if (reading.result != 0) {
        ++temperatureErrorCount;
        setMessage(tr("温度读取错误") + QString::number(temperatureErrorCount));
        return;
    }
    // The smaller of the two sizes bounds the loop, so a short reading leaves the remaining rows
    // as they were.
    for (int row = 0; row < std::min(channelTable->rowCount(), int(reading.values.size())); ++row) {
        QTableWidgetItem *item = channelTable->item(row, MeasuredColumn);
        if (!item)
            continue;
        const float value = reading.values[row];
        item->setText(MultiChannelTecModule::isConnectedMeasurement(value) ? MultiChannelTecModule::valueText(value)
                                                                           : tr("未连接"));
    }
    // A good read clears the message line, including a refusal that a save left there.
    setMessage(QString());
}

// Checks an edited cell: a rejected text is replaced by the last accepted one, and an accepted
// target becomes the new fallback. Nothing is sent to the module here.
void MultiChannelTECItem::onMultiChannelItemChanged(QTableWidgetItem *item)
{
    if (!item)
        return;
    const QString old = item->data(LastValidTargetRole).toString();
    const auto restore = [&] {
        // Without the blocker, putting the old text back would fire itemChanged and enter this
        // slot again.
        const QSignalBlocker blocker(channelTable);
        item->setText(old);
    };
    if (item->column() == ChannelColumn) {
        // The text is restored before the prompt, so the cell already shows its valid value while
        // the warning is up.
        restore();
        Prompter::instance()->warning(this, tr("警告"), tr("此项不支持修改"));
        return;
    }
    // The measured cells that applyTemperatures writes without a blocker also arrive here and need
    // no check.
    if (item->column() != TargetColumn)
        return;
    bool ok = false;
    const double target = item->text().toDouble(&ok);
    if (!ok) {
        restore();
        Prompter::instance()->warning(this, tr("警告"), tr("输入无效！请检查您的输入。"));
        return;
    }
    const TecTargetLimits limits = TecTargetLimits::forDevice(spectrometerKey);
    if (!limits.contains(target)) {
        restore();
        Prompter::instance()->warning(this, tr("警告"), limits.warningText());
        return;
    }
    // setData emits itemChanged as well, so storing the role would call this slot a second time.
    const QSignalBlocker blocker(channelTable);
    item->setData(LastValidTargetRole, item->text());
}

// Writes all channels or none. The first channel that fails a check stops the loop with its
// message, and the module is not contacted.
void MultiChannelTECItem::onSaveTECConfigButtonClicked()
{
    QPointer<MultiChannelTECItem> self(this);
    // Set before the checks and held through the prompts and the pause, so no refresh reads the
    // module in between.
    saving = true;
    QVector<float> targets;
    QByteArray switches;
    QString refusal;
    const TecTargetLimits limits = TecTargetLimits::forDevice(spectrometerKey);
    for (int channel = 1; channel <= MultiChannelTecModule::kChannels && refusal.isEmpty(); ++channel) {
        const int row = channel - 1;
        QTableWidgetItem *item = row < channelTable->rowCount() ? channelTable->item(row, TargetColumn) : nullptr;
        bool ok = false;
        // Targets are checked again because a cell may hold text that never passed the edit check,
        // such as the initial "-" or a value shown by showState. A missing item leaves ok false
        // and is refused as invalid.
        const float target = item ? item->text().toFloat(&ok) : 0.0f;
        SwitchButton *toggle = channelSwitch(row);
        if (!ok)
            refusal = tr("通道 %1 目标温度输入无效！请检查您的输入。").arg(channel);
        else if (!toggle)
            refusal = tr("通道 %1 开关获取失败!").arg(channel);
        else if (!limits.contains(target))
            refusal = limits.warningText();
        // Values are added in channel order, so index 0 in both lists belongs to channel 1. After
        // a refusal the lists stay incomplete and unused.
        if (refusal.isEmpty()) {
            targets << target;
            switches.append(toggle->isChecked() ? char(1) : char(0));
        }
    }

    if (!refusal.isEmpty()) {
        setMessage(refusal);
        Prompter::instance()->warning(this, tr("警告"), refusal);
    } else if (tecModule().writeChannels(targets, switches) != 0) {
        setMessage(tr("设置失败"));
        Prompter::instance()->warning(this, tr("警告"), tr("设置失败"));
    } else {
        Prompter::instance()->information(this, tr("消息"), tr("设置成功"));
        // The module applies the values meanwhile; this page's reads stay off until then.
        if (self)
            waitProcessingEvents(FixedWaits::ms(kSavePauseMs));
    }
    // The page may have been deleted during the prompt or the wait, so the flag is cleared only if
    // it still exists.
    if (self)
        saving = false;
}

void MultiChannelTECItem::onReadFanConfigButtonClicked()
{
    readFanBtn->setEnabled(false);
    fanStatusLabel->setText(tr("正在检测风扇配置..."));
    readFanConfig();
    // An earlier timeout has to be killed before its id is overwritten, or it could no longer be
    // stopped.
    stopFanTimer();
    fanTimerId = startTimer(FixedWaits::ms(kFanTimeoutMs));
}

void MultiChannelTECItem::readFanConfig()
{
    runAndDeliver(
        this, [module = tecModule()] { return module.readFans(); },
        [](MultiChannelTECItem *page, const MultiChannelTecFans &fans) {
            page->checkFanConfigFinish(fans.count, QVariant::fromValue(fans.work), QVariant::fromValue(fans.clean));
        });
}

// An id of 0 means that no timer runs, which makes repeated calls harmless.
void MultiChannelTECItem::stopFanTimer()
{
    if (fanTimerId != 0) {
        killTimer(fanTimerId);
        fanTimerId = 0;
    }
}

// The timeout only updates the label and gives the read button back. The pool read is not
// cancelled, and a late answer still goes through checkFanConfigFinish.
void MultiChannelTECItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != fanTimerId || fanTimerId == 0) {
        QWidget::timerEvent(event);
        return;
    }
    fanStatusLabel->setText(tr("风扇模块读取超时..."));
    readFanBtn->setEnabled(true);
}

// Ends a fan read with one of three outcomes: fans with values, fans found but a list empty, or no
// fans. The last two leave the save button as it was.
void MultiChannelTECItem::checkFanConfigFinish(int count, QVariant work, QVariant clean)
{
    stopFanTimer();
    // Kept for the save, which needs to know how many fans to write.
    fanCount = count;
    const QVector<uint8_t> workList = work.value<QVector<uint8_t>>();
    const QVector<uint8_t> cleanList = clean.value<QVector<uint8_t>>();
    if (count > 0 && !workList.isEmpty() && !cleanList.isEmpty()) {
        fanStatusLabel->clear();
        // There is one pair of boxes, so only the first fan's entry is shown: with work values 6
        // and 9 the box shows 6.
        workSpinBox->setValue(workList[0]);
        cleanSpinBox->setValue(cleanList[0]);
        saveFanBtn->setEnabled(true);
    } else if (count > 0) {
        fanStatusLabel->setText(tr("风扇配置读取失败"));
    } else {
        fanStatusLabel->setText(tr("未检测到风扇"));
    }
    readFanBtn->setEnabled(true);
}

void MultiChannelTECItem::onSaveFanConfigButtonClicked()
{
    QPointer<MultiChannelTECItem> self(this);
    // Disabled during the write and its prompt, so a second click cannot start another write.
    saveFanBtn->setEnabled(false);
    if (fanCount < 1) {
        fanStatusLabel->setText(tr("未检测到风扇"));
    } else {
        const int answer = tecModule()
                               .writeFans(fanCount, uint8_t(workSpinBox->value()), uint8_t(cleanSpinBox->value()));
        QString message;
        if (answer != 0) {
            message = tr("设置失败");
            fanStatusLabel->setText(message);
        } else {
            message = tr("设置完成");
        }
        Prompter::instance()->information(this, tr("警告"), message);
    }
    // The prompt may outlive the page, hence the guard before the button is touched.
    if (self)
        saveFanBtn->setEnabled(true);
}

// The handle is fetched anew for each operation and returned by value, so a background task owns
// its copy and does not depend on the page.
MultiChannelTecModule MultiChannelTECItem::tecModule() const
{
    return spectrometers.models().multiChannelTec(spectrometerKey, moduleAddress);
}
