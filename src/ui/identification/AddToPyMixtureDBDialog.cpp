/*
 * Turns one Raman spectrum into a list of feature peaks that the operator can correct, and stores
 * the remaining ones as a substance. setSpectrumData fills the plot, features and the table, then
 * starts the search for similar stored features; its end enables storing. Each table cell carries
 * its feature's index, which ties a row to its entry in features and to the check's matches,
 * whatever rows are deleted. Cell edits are written back to features, while a deletion removes
 * only the table row. Storing walks the rows that are left, asks about the matches of each, and
 * hands the result to the database helper in one call.
 */
#include "ui/identification/AddToPyMixtureDBDialog.h"

#include "identification/service/FeaturePeakFinder.h"
#include "identification/service/FeaturePeaksCheckThread.h"
#include "ui/plots/PlotStyle.h"
#include "ui/widgets/Prompter.h"
#include "identification/service/PyMixtureDBHelper.h"
#include "ui/identification/RepeatFeatureConfirmDialog.h"

#include <QAction>
#include <QDebug>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "ui/plots/QcpInclude.h"

using FeaturePeakFinder::shiftText;

AddToPyMixtureDBDialog::AddToPyMixtureDBDialog(QWidget *parent) : QDialog(parent)
{
    setMinimumSize(1000, 600);
    setupUi();
    // Has no parent, so the destructor has to delete it.
    checkThread = new FeaturePeaksCheckThread(nullptr);
    connect(fitButton, &QPushButton::clicked, this, qOverload<bool>(&AddToPyMixtureDBDialog::onSpectrumFitClicked));
    connect(storeButton, &QPushButton::clicked, this, qOverload<bool>(&AddToPyMixtureDBDialog::onAddDBClicked));
    connect(featureTable, &QTableWidget::itemClicked, this, &AddToPyMixtureDBDialog::onTableItemClicked);
    connect(featureTable, &QTableWidget::customContextMenuRequested, this,
            &AddToPyMixtureDBDialog::onTableCustomContextMenuRequested);
    connect(deleteAction, &QAction::triggered, this, qOverload<bool>(&AddToPyMixtureDBDialog::onDeleteFeatureTriggered));
    // The finish is signalled from the worker thread; as this dialog lives in another one, the
    // slot runs through that thread's event loop and may touch the button.
    connect(checkThread, &QThread::finished, this, &AddToPyMixtureDBDialog::onFeaturePeaksCheckFinished);
}

AddToPyMixtureDBDialog::~AddToPyMixtureDBDialog()
{
    // Cut first, so that a check ending during the delete cannot call a slot of a dialog being
    // destroyed.
    disconnect(checkThread, nullptr, this, nullptr);
    delete checkThread;
}

void AddToPyMixtureDBDialog::setupUi()
{
    plot = new QCustomPlot(this);
    plot->setObjectName(QStringLiteral("featurePlot"));
    plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    PlotStyle::apply(plot, {PlotStyle::Zoom, false, {QStringLiteral("RamanShift(cm⁻¹)")}, {QStringLiteral("Intensity")}});

    featureTable = new QTableWidget(0, 3, this);
    featureTable->setObjectName(QStringLiteral("featureTable"));
    featureTable->setHorizontalHeaderLabels({tr("起始位移"), tr("截至位移"), tr("特征信息")});
    featureTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    featureTable->setMinimumWidth(300);
    featureTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    featureTable->horizontalHeader()->setCascadingSectionResizes(true);
    featureTable->setShowGrid(true);
    // With this policy the table emits customContextMenuRequested instead of handling the right
    // click itself; the delete menu depends on it.
    featureTable->setContextMenuPolicy(Qt::CustomContextMenu);

    contextMenu = new QMenu(this);
    deleteAction = new QAction(tr("删除特征峰"), this);
    deleteAction->setObjectName(QStringLiteral("deleteFeatureAction"));
    contextMenu->addAction(deleteAction);

    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameEdit->setMaximumWidth(300);
    fitButton = new QPushButton(tr("谱图自适应"), this);
    fitButton->setObjectName(QStringLiteral("fitButton"));
    storeButton = new QPushButton(tr("入库"), this);
    storeButton->setObjectName(QStringLiteral("storeButton"));
    storeButton->setEnabled(false);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("物质名称"), this));
    nameRow->addWidget(nameEdit);
    auto *column = new QVBoxLayout;
    column->addWidget(featureTable);
    column->addLayout(nameRow);
    column->addWidget(fitButton);
    column->addWidget(storeButton);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(plot);
    layout->addLayout(column);
}

// The order matters: an old check is stopped before the data changes, the graphs exist before the
// table can highlight a feature, and the features are complete before the check gets them.
void AddToPyMixtureDBDialog::setSpectrumData(int level, int wave, int time, QVector<double> x, QVector<double> y)
{
    // A peak index must be valid on both lists: only their common leading part is used.
    const int n = std::min(x.size(), y.size());
    // With either list empty nothing is touched: no check starts, and the store button keeps its
    // state.
    if (n == 0)
        return;
    x.resize(n);
    y.resize(n);
    storeButton->setEnabled(false);
    // requestInterruption only asks; wait blocks until the run has returned, so the thread is not
    // given new data while it still works on the old.
    if (checkThread->isRunning()) {
        checkThread->requestInterruption();
        checkThread->wait();
    }
    laserLevel = level;
    laserWave = wave;
    intgrTime = time;
    shifts = x;
    intensities = y;
    features.clear();

    // This deletes the graphs that spectrumGraph and featureGraph point to, so both are set anew
    // right below. The red feature curve is added second and lies over the spectrum.
    plot->clearGraphs();
    plot->clearItems();
    spectrumGraph = PlotStyle::addCurve(plot, {});
    featureGraph = PlotStyle::addCurve(plot, {QColor(Qt::red), QString()});
    spectrumGraph->setData(shifts, intensities);
    spectrumGraph->rescaleAxes();
    plot->replot();

    findFeaturePeaks();
    fillFeatureTable();

    // The check gets the features as found, before any edit. Its matches are looked up later by
    // feature index, so entries of features must not be removed or reordered from here on.
    checkThread->setData(features, intensities);
    checkThread->start(QThread::InheritPriority);
}

void AddToPyMixtureDBDialog::findFeaturePeaks()
{
    features = FeaturePeakFinder::findFeaturePeaks(shifts, intensities);
}

// Appends one row per feature and makes the itemChanged connection, which the constructor leaves
// out. It is cut while the cells are filled, so that filling is not taken for an edit by the
// operator; cutting and connecting in pairs also keeps it to a single connection.
void AddToPyMixtureDBDialog::fillFeatureTable()
{
    disconnect(featureTable, &QTableWidget::itemChanged, this, &AddToPyMixtureDBDialog::onTableItemChanged);
    if (!features.isEmpty()) {
        for (int i = 0; i < features.size(); ++i) {
            const int row = featureTable->rowCount();
            featureTable->insertRow(row);
            auto *start = new QTableWidgetItem(shiftText(features[i].startShift));
            auto *end = new QTableWidgetItem(shiftText(features[i].endShift));
            auto *info = new QTableWidgetItem;
            start->setTextAlignment(Qt::AlignCenter);
            end->setTextAlignment(Qt::AlignCenter);
            info->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            int column = 0;
            for (QTableWidgetItem *item : {start, end, info}) {
                // All three cells get the index, so any clicked or edited cell leads to its
                // feature.
                item->setData(featureIndexRole, i);
                featureTable->setItem(row, column++, item);
            }
        }
        featureTable->resizeRowsToContents();
    } else {
        Prompter::instance()->information(this, tr("提示"), tr("没有检索到任何特征峰,请检查谱图。"), QMessageBox::Ok);
        storeButton->setEnabled(false);
    }
    connect(featureTable, &QTableWidget::itemChanged, this, &AddToPyMixtureDBDialog::onTableItemChanged);
}

// The row number is no substitute for this index: with features 0, 1 and 2, deleting row 1 leaves
// feature 2 in row 1. Gives -1 for a null item, a cell without the index and an index outside
// features.
int AddToPyMixtureDBDialog::featureIndexOf(const QTableWidgetItem *item) const
{
    bool ok = false;
    const int index = item ? item->data(featureIndexRole).toInt(&ok) : -1;
    return ok && index >= 0 && index < features.size() ? index : -1;
}

// Takes an edited cell over into its feature. A refused bound is reported and the cell set back;
// since setText raises itemChanged too, this slot is entered a second time from within itself.
void AddToPyMixtureDBDialog::onTableItemChanged(QTableWidgetItem *item)
{
    qDebug() << "onTablecellChanged";
    if (!item)
        return;
    const int row = item->row();
    const int column = item->column();
    if (row >= features.size() || !featureGraph)
        return;
    const int index = featureIndexOf(item);
    if (index < 0)
        return;
    FeaturePeak &feature = features[index];
    using FeaturePeakFinder::BoundEdit;
    Prompter *prompter = Prompter::instance();
    if (column == 0 || column == 1) {
        const BoundEdit result = column == 0 ? FeaturePeakFinder::editStart(feature, shifts, item->text())
                                             : FeaturePeakFinder::editEnd(feature, shifts, item->text());
        if (result == BoundEdit::Applied) {
            // Redraws the red curve, so the operator sees the moved bound at once.
            highlightFeature(index);
            return;
        }
        if (result == BoundEdit::StartNotBeforeEnd)
            prompter->warning(this, tr("错误"), tr("不能比结束位置还要大。"), QMessageBox::Ok);
        else if (result == BoundEdit::EndNotAfterStart)
            prompter->warning(this, tr("错误"), tr("不能比起始位置还要小。"), QMessageBox::Ok);
        else
            prompter->warning(this, tr("错误"), tr("位移必须为数字。"), QMessageBox::Ok);
        // The old bound again; the change this raises finds a valid position and keeps it.
        const int bound = column == 0 ? feature.startIndex : feature.endIndex;
        // Without a valid old index the cell keeps the typed text.
        if (bound >= 0 && bound < shifts.size())
            item->setText(shiftText(shifts[bound]));
    } else if (column == 2) {
        feature.info = item->text();
    } else {
        qDebug().noquote() << QStringLiteral("异常的列选择:") << column;
    }
}

// Accepts any index: -1 from featureIndexOf simply leaves the plot as it is. One graph serves all
// features, so setting its data replaces the previous highlight, and the axes keep the operator's
// zoom.
void AddToPyMixtureDBDialog::highlightFeature(int featureIndex)
{
    if (featureIndex < 0 || featureIndex >= features.size() || !featureGraph)
        return;
    const FeaturePeak &f = features[featureIndex];
    plot->clearItems();
    featureGraph->setData(FeaturePeakFinder::slice(shifts, f.startIndex, f.endIndex),
                          FeaturePeakFinder::slice(intensities, f.startIndex, f.endIndex));
    // Checking against shifts is enough for both lists, because setSpectrumData cut them to the
    // same length.
    if (f.peakIndex >= 0 && f.peakIndex < shifts.size()) {
        const double x = shifts[f.peakIndex];
        const double y = intensities[f.peakIndex];
        PlotStyle::addPeakLabel(plot, x, y, QStringLiteral("%1,%2").arg(shiftText(x), shiftText(y)),
                                PlotStyle::PeakLabel::DropLine);
    }
    plot->replot();
}

void AddToPyMixtureDBDialog::onTableItemClicked(QTableWidgetItem *item)
{
    qDebug() << "onTableCellClicked";
    highlightFeature(featureIndexOf(item));
}

void AddToPyMixtureDBDialog::onSpectrumFitClicked(bool)
{
    onSpectrumFitClicked();
}

void AddToPyMixtureDBDialog::onSpectrumFitClicked()
{
    plot->rescaleAxes();
    plot->replot();
}

void AddToPyMixtureDBDialog::onTableCustomContextMenuRequested(const QPoint &pos)
{
    // The position is in viewport coordinates, for itemAt as for the mapping to the screen. The
    // menu's action does not get it: deletion works on the selected cells.
    if (featureTable->itemAt(pos))
        Prompter::instance()->execMenu(contextMenu, featureTable->viewport()->mapToGlobal(pos));
    else
        qDebug().noquote() << QStringLiteral("点击区域无效。");
}

void AddToPyMixtureDBDialog::onDeleteFeatureTriggered(bool)
{
    onDeleteFeatureTriggered();
}

// Removes the rows from the table only. The entries stay in features, so the indices held by the
// other cells and by the check's matches remain valid; a feature without a row is neither asked
// about nor stored.
void AddToPyMixtureDBDialog::onDeleteFeatureTriggered()
{
    // A set, as several selected cells may share a row, which must be removed just once. With rows
    // 1 and 3 selected, 3 goes first; removing 1 first would turn the old row 3 into row 2.
    std::set<int> rows;
    for (QTableWidgetItem *item : featureTable->selectedItems()) {
        qDebug() << "r:" << item->row() << " c:" << item->column();
        rows.insert(item->row());
    }
    // From the highest row down, so the rows still to go keep their numbers.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        qDebug() << "remove:" << *it;
        featureTable->removeRow(*it);
    }
}

void AddToPyMixtureDBDialog::onFeaturePeaksCheckFinished()
{
    storeButton->setEnabled(true);
}

void AddToPyMixtureDBDialog::onAddDBClicked(bool)
{
    onAddDBClicked();
}

// Each early return leaves the dialog open with its table and name, so the operator can correct
// and try again; only a successful store closes it.
void AddToPyMixtureDBDialog::onAddDBClicked()
{
    // The check's matches are read, and the database used, only once it has ended.
    if (checkThread->isRunning())
        return;
    Prompter *prompter = Prompter::instance();
    const QString name = nameEdit->text();
    if (name.isEmpty()) {
        prompter->warning(this, tr("警告"), tr("请输入物质名称！"), QMessageBox::Ok);
        return;
    }
    // Reached with no features found as well as with all rows deleted, since the end of the check
    // enables the button in both cases.
    if (featureTable->rowCount() == 0) {
        prompter->warning(this, tr("警告"), tr("不存在任何特征峰,入库失败!"), QMessageBox::Ok);
        return;
    }
    QList<int> rows, storedIds;
    if (!confirmSimilarFeatures(rows, storedIds)) {
        prompter->information(this, tr("提示"), tr("取消入库!"), QMessageBox::Ok);
        return;
    }
    QList<SubstanceFeature> toStore;
    for (int r = 0; r < featureTable->rowCount(); ++r) {
        const int index = featureIndexOf(featureTable->item(r, 0));
        if (index < 0)
            continue;
        FeaturePeak &feature = features[index];
        const QTableWidgetItem *infoItem = featureTable->item(r, 2);
        feature.info = infoItem ? infoItem->text() : QString();
        // Cut only now, because the bounds may have been moved since the features were found.
        feature.data = FeaturePeakFinder::slice(intensities, feature.startIndex, feature.endIndex);
        SubstanceFeature item;
        item.feature = feature;
        // Looks the row up in the parallel lists. With rows {0, 2} and storedIds {17, 5}, row 2 is
        // at position 1 and gets id 5; row 1 is not listed and gets -1, meaning no stored feature
        // was confirmed for it.
        const int confirmed = rows.indexOf(r);
        item.storedId = confirmed >= 0 ? storedIds[confirmed] : -1;
        toStore.append(item);
    }
    const int substanceId =
        PyMixtureDBHelper::instance()->storeSubstance(name, laserLevel, laserWave, intgrTime, toStore);
    // A negative id means failure.
    if (substanceId < 0) {
        prompter->warning(this, tr("警告"), tr("[%1]入库失败!").arg(name), QMessageBox::Ok);
        return;
    }
    prompter->information(this, tr("提示"), tr("[%1]入库成功!").arg(name), QMessageBox::Ok);
    accept();
}

// Asks about the matches of each remaining row, one pair at a time, and waits for each answer in a
// local event loop. True also when there was nothing to ask. On false the lists may hold the
// answers given so far, and the caller drops them.
bool AddToPyMixtureDBDialog::confirmSimilarFeatures(QList<int> &rows, QList<int> &storedIds)
{
    rows.clear();
    storedIds.clear();
    RepeatFeatureConfirmDialog confirmDialog(this);
    confirmDialog.setObjectName(QStringLiteral("repeatFeatureConfirmDialog"));
    // Modal, so the table cannot be edited or rows deleted while the loop below walks it. It has
    // to be set before the dialog is shown.
    confirmDialog.setModal(true);
    QEventLoop loop;
    connect(&confirmDialog, &RepeatFeatureConfirmDialog::confirm, &loop, &QEventLoop::quit);
    for (int r = 0; r < featureTable->rowCount(); ++r) {
        const int i = featureIndexOf(featureTable->item(r, 0));
        if (i < 0)
            continue;
        highlightFeature(i);
        // A feature without matches gives an empty list, and its row is passed over without a
        // question.
        const QVector<FeaturePeak> similar = checkThread->similarFeatures.value(i);
        const int count = similar.size();
        for (int j = 1; j <= count; ++j) {
            // Shown at the first match only; without any match the operator never sees this
            // window.
            if (!confirmDialog.isVisible())
                confirmDialog.show();
            confirmDialog.setFeatures(
                tr("相似特征峰%1确认\n共找到[%3]个相似的特征峰,这是第[%2]个。")
                    .arg(QString::number(r + 1), QString::number(j), QString::number(count)),
                features[i], similar[j - 1]);
            // Returns at the next confirm, which the dialog also emits when it is closed.
            // setFeatures has just reset choice, so the value read afterwards belongs to this
            // pair.
            loop.exec();
            const int choice = confirmDialog.choice;
            if (choice == RepeatFeatureConfirmDialog::SameFeature) {
                rows.append(r);
                storedIds.append(similar[j - 1].id);
                // One row takes at most one stored id. With three matches and "same" on the
                // second, the third is not shown and the next row follows; if all are declared
                // different, the row stays out of both lists.
                break;
            }
            if (choice != RepeatFeatureConfirmDialog::DifferentFeature)
                return false;
        }
    }
    return true;
}
