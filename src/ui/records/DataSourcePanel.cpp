/*
 * Builds the record tree and the auto-save controls, and keeps the spectrum plot and colour result
 * in step with them. Each tree item holds a record id under a data role, and that id leads back to
 * the store's arrays, so rows and store indexes need not agree. Commits in the store come back as
 * a signal that adds an item when a record was appended. A click passes through itemChanged, which
 * updates ticks and the current item before drawChecked gathers ids for the plotter. Group
 * handling relies on child positions: the first two children of a record item are never members.
 */
#include "ui/records/DataSourcePanel.h"

#include "colour/ColorResult.h"
#include "colour/ColourResultPanel.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "app/FileDialogFolders.h"
#include "ui/widgets/Prompter.h"
#include "processing/RecordColor.h"
#include "ui/records/RecordPageHost.h"
#include "ui/plots/SpectrumPlotter.h"
#include "app/WorkbenchCodes.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QFileInfo>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int SwatchWidth = 20;
using RecordTree::FirstMemberChild;

const Qt::ItemFlags checkableFlags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

// An ordinary record has exactly two children, either two switches or two information lines, so 2
// > 2 is false. One added member makes three and turns the item into a group. The item must not be
// null here.
bool isGroup(const QTreeWidgetItem *item)
{
    return item->childCount() > FirstMemberChild;
}

QUuid itemId(const QTreeWidgetItem *item)
{
    // Switches and information lines carry no id, so for them the empty variant converts to a null
    // id, just as for a missing item.
    return item ? item->data(0, RecordItemRole::Id).toUuid() : QUuid();
}
} // namespace

DataSourcePanel::DataSourcePanel(RecordPageHost *host, QWidget *parent)
    : QTabWidget(parent)
    , host(host)
{
    treeWidget = new QTreeWidget(this);
    treeWidget->setColumnCount(2);
    treeWidget->header()->setVisible(false);
    // With the stretch left on, the last column would fill the spare width. Turning it off keeps
    // column 1 at swatch width while column 0 takes the rest.
    treeWidget->header()->setStretchLastSection(false);
    treeWidget->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    treeWidget->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The style's default minimum can be wider than the swatch, so it is lowered before column 1
    // is sized.
    treeWidget->header()->setMinimumSectionSize(SwatchWidth);
    treeWidget->header()->resizeSection(1, SwatchWidth);
    treeWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    treeWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);

    autoSaveCombo = new WrappingComboBox(this);
    // The order of the entries is a contract, because the getters compare indexes and not texts:
    // saving is on at index 1, overlay is on at index 0, and the file mode is the index itself. A
    // new panel thus starts with saving off, separate files and overlay on.
    autoSaveCombo->addItems({tr("不自动保存图谱"), tr("自动保存")});
    saveFileModeCombo = new WrappingComboBox(this);
    saveFileModeCombo->addItems({tr("保存独立文件"), tr("保存一个文件")});
    overlayCombo = new WrappingComboBox(this);
    overlayCombo->addItems({tr("叠加显示"), tr("不叠加图谱")});
    savedFrameCountLabel = new QLabel("0", this);
    savePathEdit = new QLineEdit(this);
    savePathEdit->setReadOnly(true);
    savePathButton = new QPushButton(tr("修改保存路径"), this);

    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    autoSaveCombo->setObjectName(QStringLiteral("autoSaveCombo"));
    overlayCombo->setObjectName(QStringLiteral("overlayCombo"));
    saveFileModeCombo->setObjectName(QStringLiteral("saveFileModeCombo"));
    // Connected after the entries are in, since filling an empty combo box moves its index from -1
    // to 0 and would announce a choice nobody made. The overlay choice sends no signal of its own
    // and is read through overlaysRecords.
    for (QComboBox *choice : {autoSaveCombo, saveFileModeCombo})
        connect(choice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this] { Q_EMIT savingChoiceChanged(isAutoSaving(), saveFileMode()); });
    savedFrameCountLabel->setObjectName(QStringLiteral("savedFrameCountLabel"));
    savePathEdit->setObjectName(QStringLiteral("savePathEdit"));
    savePathButton->setObjectName(QStringLiteral("savePathButton"));
    auto *form = new QFormLayout;
    form->addRow(tr("自动采集设置"), autoSaveCombo);
    form->addRow(tr("自动保存设置"), saveFileModeCombo);
    form->addRow(tr("叠加显示设置"), overlayCombo);
    form->addRow(tr("保存帧数:"), savedFrameCountLabel);
    form->addRow(tr("保存路径"), savePathEdit);
    form->addRow(savePathButton);

    auto *layout = new QVBoxLayout;
    layout->addWidget(treeWidget);
    layout->addLayout(form);
    setLayout(layout);

    createActions();
    connect(treeWidget, &QTreeWidget::customContextMenuRequested, this, &DataSourcePanel::showContextmenu);
    // The slot hangs on itemClicked, not on the widget's own itemChanged signal. Ticks set from
    // code therefore do not come back into it, which matters because the slot itself sets the
    // ticks of group members.
    connect(treeWidget, &QTreeWidget::itemClicked, this, &DataSourcePanel::itemChanged);
    connect(savePathButton, &QPushButton::clicked, this, &DataSourcePanel::dirSelectFun);
    // saveOptionClick stays unconnected: nothing the operator does asks for it.

    ConfigManager *settings = ConfigManager::getInstance();
    // A default folder is created and stored only when none is configured, so an operator's
    // earlier choice is kept.
    if (settings->getFastSavePath().isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         + "/LumenVale/Tarvex-PLUS/fastSave";
        folder.replace('\\', '/');
        QDir().mkpath(folder);
        settings->setFastSavePath(folder);
    }
    savePathEdit->setText(settings->getFastSavePath());
    savePathEdit->setToolTip(savePathEdit->text());
    // The store may still be null at this point; commitLastAcquisition tries the connection again.
    followStore();
}

DataSourcePanel::~DataSourcePanel()
{
    // The context menu has no parent.
    delete contextMenu;
}

DataSource *DataSourcePanel::store() const
{
    return host->recordStore();
}

// Goes by position alone: whatever stands first in the tree is returned, or null when the tree is
// empty. Code that inserts or moves items must keep the live record first.
QTreeWidgetItem *DataSourcePanel::liveItem() const
{
    return treeWidget->topLevelItem(0);
}

QTreeWidgetItem *DataSourcePanel::currentTopLevelItem() const
{
    QTreeWidgetItem *item = treeWidget->currentItem();
    // A current child gives null here, so callers treat a selected switch or group member as no
    // current record.
    return item && !item->parent() ? item : nullptr;
}

bool DataSourcePanel::hasCurrentItem() const
{
    return treeWidget->currentItem() != nullptr;
}

bool DataSourcePanel::currentItemIsChild() const
{
    QTreeWidgetItem *item = treeWidget->currentItem();
    return item && item->parent();
}

int DataSourcePanel::currentItemChildCount() const
{
    const QTreeWidgetItem *item = treeWidget->currentItem();
    return item ? item->childCount() : 0;
}

QTreeWidgetItem *DataSourcePanel::lastTopLevelItem() const
{
    const int n = treeWidget->topLevelItemCount();
    return n > 0 ? treeWidget->topLevelItem(n - 1) : nullptr;
}

void DataSourcePanel::makeCurrentItem(QTreeWidgetItem *item)
{
    treeWidget->setCurrentItem(item);
}

// Changes ticks only and redraws nothing; a group's members keep their own ticks.
void DataSourcePanel::uncheckTopLevelItemsExceptFirst()
{
    for (int i = 1; i < treeWidget->topLevelItemCount(); ++i)
        treeWidget->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

bool DataSourcePanel::isAutoSaving() const
{
    return autoSaveCombo->currentIndex() == 1;
}

bool DataSourcePanel::overlaysRecords() const
{
    return overlayCombo->currentIndex() == 0;
}

int DataSourcePanel::saveFileMode() const
{
    return saveFileModeCombo->currentIndex();
}

void DataSourcePanel::countSavedFrame()
{
    // The label text is the only place the count is kept: "9" is parsed, raised and written back
    // as "10". Any other text put into the label would restart the count.
    savedFrameCountLabel->setText(QString::number(savedFrameCountLabel->text().toInt() + 1));
}

// ---- building the tree ---------------------------------------------------------------------

QTreeWidgetItem *DataSourcePanel::addSpectrumItem(SpectrumRecord record, bool checked)
{
    // A current child item also counts as no current record, so the new item is ticked in that
    // case even when checked is false.
    const bool noCurrentRecord = currentTopLevelItem() == nullptr;
    auto *item = new QTreeWidgetItem(treeWidget);
    item->setFlags(checkableFlags);
    item->setCheckState(0, (noCurrentRecord || checked) ? Qt::Checked : Qt::Unchecked);
    item->setText(0, record.value(RecordKey::Name).toString());
    item->setText(1, QString());
    const QUuid id = record.value(RecordKey::Id).toUuid();
    item->setData(0, RecordItemRole::Id, id);
    if (record.contains(RecordKey::PlotColor)) {
        const QVariant colour = record.value(RecordKey::PlotColor);
        item->setBackground(1, QBrush(variantToColor(colour)));
        // The colour is kept twice: as a brush for the visible swatch in column 1, and as the
        // original value on column 0 for code that reads it back.
        item->setData(0, RecordItemRole::PlotColor, colour);
    }

    // The null test keeps a record without an id from matching a null live id and getting the live
    // switches.
    if (!id.isNull() && id == host->liveRecordId()) {
        // The order is fixed: isRawChecked reads child 0 and isDarkSubtractedChecked reads child
        // 1.
        for (const QString &text : {tr("原始谱图"), tr("扣除背景")}) {
            auto *child = new QTreeWidgetItem(item);
            child->setFlags(checkableFlags);
            child->setCheckState(0, Qt::Unchecked);
            child->setText(0, text);
            child->setText(1, QString());
        }
    } else {
        // These two lines fill child positions 0 and 1, so members appended later by addDataItem
        // start at FirstMemberChild. Dropping one would make the first member look like an
        // information line.
        auto *power = new QTreeWidgetItem(item);
        power->setText(0, tr("激光功率：") + record.value(RecordKey::LaserLevel).toString());
        power->setFlags(Qt::NoItemFlags);
        auto *time = new QTreeWidgetItem(item);
        time->setText(0, tr("积分时间：") + record.value(RecordKey::IntgrTime).toString() + "ms");
        time->setFlags(Qt::NoItemFlags);
    }
    return item;
}

QTreeWidgetItem *DataSourcePanel::addDataItem(QTreeWidgetItem *parent, const SpectrumRecord &record,
                                              Qt::CheckState state, const QString &text357, const QString &text358)
{
    if (!parent)
        return nullptr;
    auto *item = new QTreeWidgetItem(parent);
    item->setFlags(checkableFlags);
    item->setCheckState(0, state);
    item->setData(0, RecordItemRole::Id, record.value(RecordKey::Id).toUuid());
    item->setData(0, RecordItemRole::PointText1, text357);
    item->setData(0, RecordItemRole::PointText2, text358);
    item->setText(0, "DATA");
    return item;
}

void DataSourcePanel::commitLastAcquisition()
{
    // Must come before the commit, because the tree is updated only through the signal the commit
    // raises. The store has to exist by now, as the next call uses it unchecked.
    followStore();
    store()->commitLiveAcquisition();
}

void DataSourcePanel::followStore()
{
    // Called at construction and again before each commit; the unique connection keeps repeated
    // calls from adding the slot twice, which would add two items for one record.
    if (DataSource *records = store())
        connect(records, &DataSource::liveAcquisitionCommitted, this, &DataSourcePanel::liveRecordCommitted,
                Qt::UniqueConnection);
}

void DataSourcePanel::liveRecordCommitted(const QUuid &id, bool appended)
{
    Q_UNUSED(id);
    // A live record brought back gets its item again; a replaced one keeps its item's name,
    // colour and switches.
    if (appended) {
        // In an empty tree the item is ticked despite the false, since nothing is current, and the
        // count of 1 then makes it current. With another top-level item current it arrives
        // unticked and the current item stays.
        addSpectrumItem(store()->lastAcquisitionRecord(), false);
        if (treeWidget->topLevelItemCount() == 1)
            treeWidget->setCurrentItem(treeWidget->topLevelItem(0));
    }
    Q_EMIT lastDataChange();
}

// ---- reading the current record --------------------------------------------------------------

int DataSourcePanel::getCurrentIndex() const
{
    QTreeWidgetItem *item = currentTopLevelItem();
    if (!item)
        return -1;
    const QUuid id = itemId(item);
    // The null id is answered here and never reaches the store's lookup.
    return id.isNull() ? -1 : store()->indexOfId(id);
}

QUuid DataSourcePanel::getCurrentId() const
{
    return itemId(treeWidget->currentItem());
}

QString DataSourcePanel::getCurrentItemText() const
{
    QTreeWidgetItem *item = treeWidget->currentItem();
    return item ? item->text(0) : QString();
}

void DataSourcePanel::getCurrentSpectrum(QVector<double> &x, QVector<double> &y)
{
    const int p = getCurrentIndex();
    if (p == -1) {
        Prompter::instance()->information(this, tr("失败"), tr("当前没有选中的光谱数据或者当前视图没有任何数据"));
        return;
    }
    DataSource *records = store();
    const QList<QVector<double>> xs = records->getXAxisList(-1);
    // Both lists are checked against the index separately, as the axis list and the record count
    // come from different calls. A missing entry becomes an empty vector and ends in the message
    // below.
    const QVector<double> xValues = p < xs.size() ? xs.at(p) : QVector<double>();
    const QVector<double> yValues = p < records->count() ? records->arraysOf(p).processedSpectra
                                                                        : QVector<double>();
    // x and y are assigned only when both hold data of equal length, so a caller never receives a
    // mismatched pair and can detect failure by its vectors staying as they were.
    if (!xValues.isEmpty() && !yValues.isEmpty() && xValues.size() == yValues.size()) {
        x = xValues;
        y = yValues;
        return;
    }
    Prompter::instance()->information(this, tr("错误"), tr("当前选中的光谱没有任何数据"));
}

// A ticked group contributes its own id, not those of its members; drawChecked is the method that
// expands groups.
QList<QUuid> DataSourcePanel::getCheckedSpectrumIds() const
{
    QList<QUuid> ids;
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = treeWidget->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ids.append(itemId(item));
    }
    return ids;
}

bool DataSourcePanel::isRawChecked() const
{
    QTreeWidgetItem *live = liveItem();
    // The switch alone is not enough: with the live item unticked the result is false even if the
    // switch is ticked.
    return live && live->checkState(0) == Qt::Checked && live->childCount() > 0
           && live->child(0)->checkState(0) == Qt::Checked;
}

bool DataSourcePanel::isDarkSubtractedChecked() const
{
    QTreeWidgetItem *live = liveItem();
    return live && live->checkState(0) == Qt::Checked && live->childCount() > 1
           && live->child(1)->checkState(0) == Qt::Checked;
}

void DataSourcePanel::disableChildItems()
{
    QTreeWidgetItem *live = liveItem();
    if (!live)
        return;
    for (int i = 0; i < live->childCount(); ++i) {
        // The tick is cleared before disabling, so a greyed switch cannot keep its curve on.
        // Earlier ticks are lost, and enableChildItems brings the switches back unticked.
        live->child(i)->setCheckState(0, Qt::Unchecked);
        live->child(i)->setDisabled(true);
    }
}

void DataSourcePanel::enableChildItems()
{
    QTreeWidgetItem *live = liveItem();
    if (!live)
        return;
    for (int i = 0; i < live->childCount(); ++i)
        live->child(i)->setDisabled(false);
}

void DataSourcePanel::selectFirstOnly()
{
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = treeWidget->topLevelItem(i);
        item->setSelected(i == 0);
        item->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
    }
    viewSelSpectrum();
}

void DataSourcePanel::setCurrentItemByName(const QString &name)
{
    // Without the recursive flag only top-level items are searched. Of several equal names the
    // last in the tree wins, and with no match the current item stays.
    const QList<QTreeWidgetItem *> matches = treeWidget->findItems(name, Qt::MatchFixedString, 0);
    if (!matches.isEmpty())
        treeWidget->setCurrentItem(matches.last());
}

void DataSourcePanel::setButtonsEnabled(bool enabled)
{
    autoSaveCombo->setEnabled(enabled);
    saveFileModeCombo->setEnabled(enabled);
    overlayCombo->setEnabled(enabled);
}

void DataSourcePanel::showCurrentColorResult()
{
    const int mode = host->currentRunningMode();
    if (mode != RUNNING_MODE_TRANSMISSION && mode != RUNNING_MODE_REFLECTION) // only these carry a colour result
        return;
    QTreeWidgetItem *current = treeWidget->currentItem();
    // A missing current item passes this test but is caught below, where getCurrentIndex gives -1.
    // Each early return leaves the colour panel as it was.
    if (current && current->checkState(0) != Qt::Checked)
        return;
    const int i = getCurrentIndex();
    DataSource *records = store();
    if (i < 0 || i >= records->count())
        return;
    const QVector<double> &x = records->arraysOf(i).processedWavelengths;
    const QVector<double> &y = records->arraysOf(i).processedSpectra;
    if (x.isEmpty() || x.size() != y.size())
        return;
    // Every point gets the same weight, so three points give 1, 1, 1. The size has to follow x,
    // which was just checked against y.
    const std::vector<double> weights(x.size(), 1.0);
    ColourResultPanel &panel = host->colourResultPanel();
    ColorResult result;
    result.compute(panel, std::vector<double>(x.cbegin(), x.cend()), std::vector<double>(y.cbegin(), y.cend()),
                   weights);
    result.show(panel);
}

// ---- slots -------------------------------------------------------------------------------------

void DataSourcePanel::setSelectItem(QUuid id)
{
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = treeWidget->topLevelItem(i);
        if (itemId(item) == id) {
            treeWidget->setCurrentItem(item);
            showCurrentColorResult();
            return;
        }
    }
}

void DataSourcePanel::draw(const QList<QUuid> &ids, bool rescale)
{
    host->spectrumPlotter().plotSpectra(ids, rescale);
}

void DataSourcePanel::viewCurSpectrum()
{
    // With one top-level item, a current child also hands over to it, so its record is drawn
    // instead of the child's id.
    if (!currentTopLevelItem() && treeWidget->topLevelItemCount() == 1)
        treeWidget->setCurrentItem(treeWidget->topLevelItem(0));
    QTreeWidgetItem *current = treeWidget->currentItem();
    if (!current)
        return;
    draw({itemId(current)}, false);
}

void DataSourcePanel::drawChecked(bool rescale)
{
    QList<QUuid> ids;
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = treeWidget->topLevelItem(i);
        // A plain record is judged by its own tick. For a group only the members' ticks count,
        // which is why itemChanged copies a group's tick down before drawing.
        if (!isGroup(item)) {
            if (item->checkState(0) == Qt::Checked)
                ids.append(itemId(item));
            continue;
        }
        // The member ids come from the store under the group's id, so one ticked member is enough
        // to draw the whole group.
        const QList<QUuid> members = store()->getGroupMemberIds(itemId(item), QString(), QString());
        for (int c = FirstMemberChild; c < item->childCount(); ++c) {
            if (item->child(c)->checkState(0) == Qt::Checked)
                ids.append(members);
        }
    }
    draw(ids, rescale);
}

void DataSourcePanel::viewSelSpectrum()
{
    drawChecked(false);
}

void DataSourcePanel::viewSelSpectrumUpdateAxis()
{
    drawChecked(true);
}

void DataSourcePanel::setAllChecks(Qt::CheckState state)
{
    // The iterator visits children as well as top-level items. Group members need this, since
    // drawChecked reads their ticks, and the live item's two switches change along with them.
    QTreeWidgetItemIterator it(treeWidget);
    while (*it) {
        (*it)->setCheckState(0, state);
        ++it;
    }
}

void DataSourcePanel::viewAllSpectrum()
{
    setAllChecks(Qt::Checked);
    viewSelSpectrum();
}

void DataSourcePanel::viewNoneSpectrum()
{
    setAllChecks(Qt::Unchecked);
    viewSelSpectrum();
}

void DataSourcePanel::itemChanged(QTreeWidgetItem *item, int column)
{
    if (!item)
        return;
    // The order of the steps matters: members take the group's state before the redraw reads it,
    // and the item becomes current before the colour result looks for the current record. A click
    // on a live switch announces a null id.
    if (isGroup(item)) {
        const Qt::CheckState state = item->checkState(column);
        for (int c = FirstMemberChild; c < item->childCount(); ++c)
            item->child(c)->setCheckState(column, state);
    }
    treeWidget->setCurrentItem(item);
    viewSelSpectrum();
    showCurrentColorResult();
    Q_EMIT itemSelectedChange(itemId(item));
}

QString DataSourcePanel::dirSelectFun()
{
    ConfigManager *settings = ConfigManager::getInstance();
    QString start = settings->getFastSavePath();
    // A stored folder that has since been removed is not offered as the start; the export folder
    // is used instead.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport);
    QString folder = Prompter::instance()->getExistingDirectory(this, tr("请选择保存路径..."), start);
    // Cancelling returns a null string, which saveOptionClick tests for, and leaves the setting
    // and the shown path unchanged.
    if (folder.isEmpty())
        return QString();
    folder.replace('\\', '/');
    settings->setFastSavePath(folder);
    savePathEdit->setText(folder);
    savePathEdit->setToolTip(folder);
    return folder;
}

void DataSourcePanel::saveOptionClick(bool on)
{
    if (!on)
        return;
    ConfigManager *settings = ConfigManager::getInstance();
    QString path = settings->getFastSavePath();
    if (path.isEmpty()) {
        if (dirSelectFun().isNull())
            return;
        // Read again because dirSelectFun stores the chosen folder in the settings.
        path = settings->getFastSavePath();
    }
    // A path made only of spaces counts as empty. The removal works on a copy, as remove changes
    // the string it is called on.
    if (path.isEmpty() || QString(path).remove(' ').isEmpty()) {
        Prompter::instance()->information(this, tr("保存失败"), tr("文件名为空"));
        return;
    }
    using FileDialogFolders::Kind;
    const QString file = Prompter::instance()->getSaveFileName(
        nullptr, QString(), FileDialogFolders::startFolder(Kind::SpectraExport), "CSV File(*.csv)");
    FileDialogFolders::rememberFile(Kind::SpectraExport, file);
    // A cancelled dialog gives an empty name, and the host then keeps the file name it had.
    if (!file.isEmpty())
        host->setSaveFileName(file);
}

// Same rule as the local isGroup, but it accepts null, so other parts of the record page can pass
// a current item without checking it first.
bool RecordTree::isGroupItem(const QTreeWidgetItem *item)
{
    return item && item->childCount() > FirstMemberChild;
}

QUuid RecordTree::idOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, RecordItemRole::Id).toUuid() : QUuid();
}
