/*
 * Binds the library page's widgets to its model: a search fills the model's shown list,
 * refreshTable rebuilds the table from it, and table row numbers then index the model's lists.
 * Calls that wait for an answer run inside a BusyScope, and its m_busy flag makes search,
 * downloadSpec, saveSpectrum and exportAllSpectrum return early when entered again. Switching to
 * the network library goes through a login and falls back to the local one when that fails. The
 * view, add, edit, save and delete actions work on the table's current row. Synchronisation runs
 * in a coordinator, which reports progress and its end by signals.
 */
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/widgets/TableCellFont.h"
#include "ui/widgets/WrappingHeaderView.h"
#include "app/FileDialogFolders.h"
#include "app/RegularFileReading.h"

#include "ui/library/CategoryChoices.h"

#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "library/DbManager.h"
#include "app/FixedWaits.h"
#include "library/browser/HandheldLibraryUpload.h"
#include "fileformats/JcampDx.h"
#include "library/browser/LibraryExport.h"
#include "library/browser/LibraryPlotData.h"
#include "library/browser/LibrarySyncCoordinator.h"
#include "ui/library/ModifyBaseDialog.h"
#include "ui/widgets/Prompter.h"
#include "fileformats/SpectrumFiles.h"
#include "processing/SpectrumNormalization.h"
#include "ui/plots/SpectrumPlotter.h"
#include "library/SynNetworkDbThread.h"
#include "ui/library/LibraryBrowserHosts.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QFileInfo>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Marks the page busy for one blocking request: the table and the query button wait with it.
class BusyScope
{
public:
    // Raises the flag before telling the page, and the destructor lowers it on every way out of
    // the block, early returns and exceptions included. Only a reference to the flag is held, so
    // the flag must outlive the scope. Scopes must not nest on one flag: the end of the inner one
    // would clear it for the outer.
    BusyScope(bool &flag, const std::function<void(bool)> &show) : flag(flag), show(show)
    {
        flag = true;
        show(true);
    }
    ~BusyScope()
    {
        flag = false;
        show(false);
    }

private:
    bool &flag;
    std::function<void(bool)> show;
};

} // namespace

ViewDatabaseWidget::ViewDatabaseWidget(const LibraryBrowserHosts &hosts, const RunningModeLibrary &libraries,
                                       QWidget *parent)
    : QTabWidget(parent), m_hosts(hosts), m_libraries(libraries), m_model(libraries)
{
    // Comes before the connections for two reasons: they need the widgets it creates, and filling
    // the type and view boxes changes their current index, which would otherwise already run
    // dbTypeChanged and viewTypeChanged.
    initUi();
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int, int) { downloadSpec(); });
    // Without mouse tracking the table emits entered only while a mouse button is held down, and
    // the download hint would not appear on plain hovering.
    table->setMouseTracking(true);
    connect(table, &QTableWidget::entered, this, &ViewDatabaseWidget::showToolTip);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(queryButton, &QPushButton::clicked, this, &ViewDatabaseWidget::search);
    connect(table, &QTableWidget::customContextMenuRequested, this, &ViewDatabaseWidget::showContextmenu);
    connect(deleteAction, &QAction::triggered, this, &ViewDatabaseWidget::deleteItem);
    connect(viewAction, &QAction::triggered, this, &ViewDatabaseWidget::viewCurSpectrum);
    connect(addAction, &QAction::triggered, this, &ViewDatabaseWidget::viewAddSpectrum);
    connect(editAction, &QAction::triggered, this, &ViewDatabaseWidget::updateSpectrum);
    connect(saveAction, &QAction::triggered, this, &ViewDatabaseWidget::saveSpectrum);
    connect(uploadAction, &QAction::triggered, this, &ViewDatabaseWidget::download);
    connect(table, &QTableWidget::currentItemChanged, this,
            [this](QTableWidgetItem *current, QTableWidgetItem *) { itemChanged(current); });
    connect(typeBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &ViewDatabaseWidget::dbTypeChanged);
    connect(viewBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &ViewDatabaseWidget::viewTypeChanged);
    connect(syncButton, &QPushButton::clicked, this, &ViewDatabaseWidget::synNetworkDb);
    // The window's 99 % (synEnd) reaches synNetworkAddToSqlite through the window, which connects it.
}

ViewDatabaseWidget::~ViewDatabaseWidget()
{
    // The coordinator ends a running pass within its bound before the thread goes.
    delete m_sync;
    // The menu and its six actions were created without a parent, so nothing else deletes them.
    // The widgets made with this page as parent go with it.
    delete menu;
    delete viewAction;
    delete addAction;
    delete deleteAction;
    delete editAction;
    delete saveAction;
    delete uploadAction;
}

void ViewDatabaseWidget::initUi()
{
    viewAction = new QAction(tr("查看选择数据"));
    addAction = new QAction(tr("添加至数据列表"));
    deleteAction = new QAction(tr("删除当前数据"));
    editAction = new QAction(tr("编辑当前数据"));
    saveAction = new QAction(tr("保存当前数据"));
    uploadAction = new QAction(tr("上传至手持设备"));
    for (QAction *action : {viewAction, addAction, deleteAction, editAction, saveAction, uploadAction})
        action->setObjectName(QStringLiteral("libraryMenuAction"));
    menu = new QMenu;
    queryButton = new QPushButton(tr("查询"), this);
    syncButton = new QPushButton(tr("同步标准谱库"), this);
    categoryBox = new WrappingComboBox(this);
    searchEdit = new QLineEdit(this);
    typeBox = new WrappingComboBox(this);
    viewBox = new WrappingComboBox(this);
    fieldBox = new WrappingComboBox(this);

    auto *form = new QFormLayout;
    form->addRow(tr("连接类型： "), typeBox);
    form->addRow(tr("数据库视图:"), viewBox);
    form->addRow(tr("搜索内容：    "), searchEdit);
    form->addRow(tr("搜索字段名称:      "), fieldBox);
    form->addRow(tr("物质类别:      "), categoryBox);
    form->addRow(queryButton);
    form->addRow(syncButton);
    form->setVerticalSpacing(7);

    // The order of the entries matters, because the code works with their indexes: entry 1 of the
    // type box means the network library in dbTypeChanged, the view box's index goes straight to
    // the model's setView, and the field box's index goes into the search query.
    typeBox->addItems({tr("本地 数据库"), tr("云端 数据库")});
    viewBox->addItems({tr("标准谱库"), tr("检测记录")});
    fieldBox->addItems({tr("搜索物质名称"), tr("搜索物质CAS")});
    // The entry's data holds the untranslated text, so it stays the same whatever language the
    // label is shown in.
    categoryBox->addItem(tr("所有类别"), QStringLiteral("所有类别"));
    addCategoryChoices(categoryBox, m_model.categoryNames());
    // loadCategories makes this same connection each time it runs, since the running mode's
    // library may be another object by then. The unique connection keeps a repeated one from
    // calling followCategories twice for one change.
    if (DbManager *library = m_libraries.runningModeLibrary())
        connect(library, &DbManager::categoriesChanged, this, &ViewDatabaseWidget::followCategories,
                Qt::UniqueConnection);

    table = new QTableWidget(this);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setCascadingSectionResizes(true);
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({tr("名称"), tr("类别"), tr("积分时间"), tr("激光功率"), tr("创建时间")});
    // The side is narrower than a record's name and date on one line: the columns share its width,
    // titles and cells breaking into lines, until the operator drags a column wider.
    WrappingHeaderView *header = WrappingHeaderView::install(table);
    header->setCellsWrap(true);
    header->setOperatorSizes(true);
    header->setFillsWidth(true);
    header->setStretchLastSection(true);
    // A substance's name and its category are the cells long enough to need more than their
    // share: they end in an ellipsis, the whole text in their tip. The cells are drawn in the
    // face and size of the program's other side tables.
    header->setElidedSections({0, 1});

    m_sync = new LibrarySyncCoordinator(m_libraries);
    syncThread = m_sync->thread();
    // synNetworkDbTermination takes no argument, so the number of failures reaches it through
    // m_syncFailures, which has to be set before the call.
    connect(m_sync, &LibrarySyncCoordinator::synchronisationEnded, this, [this](int failures) {
        m_syncFailures = failures;
        synNetworkDbTermination();
    });
    connect(m_sync, &LibrarySyncCoordinator::progress, this, [this](int value) { m_hosts.window.setSyncProgress(value); });
    connect(m_sync, &LibrarySyncCoordinator::cloudSearchFinished, this, [this] { m_hosts.window.setBusy(false); });

    auto *page = new QVBoxLayout(this);
    auto *top = new QVBoxLayout;
    top->addLayout(new QHBoxLayout);
    top->addLayout(form);
    page->addLayout(top);
    page->addWidget(table);
    syncButton->hide();
    viewBox->show();

    const QList<QPair<QObject *, const char *>> names = {
        {table, "table"},         {queryButton, "queryButton"}, {syncButton, "syncButton"},
        {typeBox, "typeBox"},     {fieldBox, "fieldBox"},       {categoryBox, "categoryBox"},
        {viewBox, "viewBox"},     {searchEdit, "searchEdit"},   {viewAction, "viewAction"},
        {addAction, "addAction"}, {deleteAction, "deleteAction"}};
    for (const auto &n : names)
        n.first->setObjectName(QLatin1String(n.second));
}

namespace {
// A date with its time ("2024-01-02 03:04:05") in two lines: the line breaking of the toolkit
// keeps a date and a time together, and the pair alone would be wider than the side's column.
QString shownCell(const QString &text)
{
    // The anchors demand that the whole text is a date and time, so a name that merely contains a
    // date among other words stays as it is. The seconds may be missing: "2024-01-02 03:04" is
    // split into two lines as well.
    static const QRegularExpression dateTime(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}(:\\d{2})?)$"));
    const QRegularExpressionMatch match = dateTime.match(text);
    return match.hasMatch() ? match.captured(1) + QLatin1Char('\n') + match.captured(2) : text;
}
} // namespace

// Reached through BusyScope, so the widgets and m_busy change together. The window has a busy
// state of its own, set separately through m_hosts.window.
void ViewDatabaseWidget::setBusy(bool on)
{
    table->setEnabled(!on);
    queryButton->setEnabled(!on);
}

void ViewDatabaseWidget::loadCategories()
{
    // A category added or removed anywhere (the category editor, a remote peer, the network's
    // synchronisation) reaches the filter at once.
    if (DbManager *library = m_libraries.runningModeLibrary())
        connect(library, &DbManager::categoriesChanged, this, &ViewDatabaseWidget::followCategories,
                Qt::UniqueConnection);
    // The choice stays where it was when its category is still there.
    const QString chosen = categoryBox->count() > 0 ? storedCategoryChoice(categoryBox) : QString();
    categoryBox->clear();
    categoryBox->addItem(tr("所有类别"), QStringLiteral("所有类别"));
    addCategoryChoices(categoryBox, m_model.categoryNames());
    // Adding the first entry to the emptied box has already made entry 0 current. findData gives
    // -1 for a category that is gone, so a choice is restored only from entry 1 on; in the other
    // cases the filter stays on all categories.
    const int again = categoryBox->findData(chosen);
    if (again > 0)
        categoryBox->setCurrentIndex(again);
}

void ViewDatabaseWidget::followCategories()
{
    // The filter is rebuilt before the search, which reads the category for its query from this
    // box.
    loadCategories();
    // The rows shown carry their category's name: read again, a renamed or removed category's
    // spectra show the name they have now. Nothing listed yet, nothing to read.
    if (!m_busy && !m_sync->isRunning() && !m_model.shownList().isEmpty())
        search();
}

void ViewDatabaseWidget::setSpectraList(const QList<QVariantMap> &list)
{
    m_model.setSpectraList(list);
    refreshTable();
}

void ViewDatabaseWidget::search()
{
    // A synchronisation writes the file and the cached lists: the page waits for its end.
    if (m_busy || m_sync->isRunning())
        return;
    LibraryBrowserModel::Query query;
    query.text = searchEdit->text();
    query.categoryIndex = categoryBox->currentIndex();
    query.categoryText = storedCategoryChoice(categoryBox);
    query.field = fieldBox->currentIndex();
    {
        // The inner block ends the busy state before the table is rebuilt and before a warning can
        // open, so the table and the query button are enabled again by then.
        BusyScope busy(m_busy, [this](bool on) { setBusy(on); });
        m_model.search(query);
    }
    refreshTable();
    // Asked after the refresh, so the warning appears over a table that already shows what the
    // model holds.
    if (m_model.takeListFailure())
        Prompter::instance()->warning(m_hosts.window.dialogParent(), tr("查询"), tr("获取云端数据库列表失败，列表保留上次的内容"),
                                      QMessageBox::Ok);
}

void ViewDatabaseWidget::networkLibraryOpened()
{
    // Opened from this page's own type box: it shows the network library already.
    if (typeBox->currentIndex() == 1)
        return;
    // Without the blocker the change to entry 1 would run dbTypeChanged, which would ask for a
    // login again although one has just been made.
    const QSignalBlocker quiet(typeBox);
    typeBox->setCurrentIndex(1);
    showNetworkLibrary();
}

void ViewDatabaseWidget::showNetworkLibrary()
{
    // The local rows go before the search, which keeps the last list when the network library's
    // list cannot be fetched. They would otherwise stand under the network library's title.
    m_model.clearLists();
    m_hosts.window.showLibraryType(tr("云端检测"), tr("加入云数据库"), QStringLiteral(":/kelvora/image/yun.png"));
    m_hosts.search.prepareSearchPanelForCloud();
    search();
    loadCategories();
}

void ViewDatabaseWidget::refreshTable()
{
    const QList<BrowserColumn> columns = m_model.columns(m_hosts.view.runningMode());
    QStringList headers;
    // Titles marked as translated are looked up in this class's translation context. The others
    // are shown as they are and must be Latin-1 text.
    for (const BrowserColumn &c : columns)
        headers << (c.translated ? QCoreApplication::translate("ViewDatabaseWidget", c.header) : QString::fromLatin1(c.header));
    // The rows go before the columns change, so no signal sees a row of the old view.
    const QSignalBlocker blocker(table);
    // The blocker lasts to the end of the method, so neither emptying nor refilling the table
    // emits currentItemChanged. The rebuild therefore draws nothing, and the plot keeps its curve
    // until a row becomes current again.
    table->setRowCount(0);
    table->setColumnCount(columns.size());
    table->setHorizontalHeaderLabels(headers);
    const int rows = m_model.shownList().size();
    const QFont cellFont = tableCellFont(8);
    for (int r = 0; r < rows; ++r) {
        table->insertRow(r);
        for (int c = 0; c < columns.size(); ++c) {
            const QString text = m_model.cellText(r, columns.at(c).key);
            auto *item = new QTableWidgetItem(shownCell(text));
            item->setFont(cellFont);
            // A text that shownCell has broken into two lines keeps its one-line form in the tip.
            if (item->text() != text)
                item->setToolTip(text);
            if (c > 0)
                item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            // Columns 0 and 1 are the ones the header ends in an ellipsis, so they carry their
            // whole text as a tip even when shownCell left it unchanged.
            if (c <= 1)
                item->setToolTip(text);
            table->setItem(r, c, item);
        }
    }
    // The header fits the columns to the cells and then the rows to their lines.
}

void ViewDatabaseWidget::dbTypeChanged(int index)
{
    if (index == 1) {
        // Only a result of 1 counts as a login; with any other the page goes back to the local
        // library.
        if (m_hosts.window.loginNetworkDB() == 1) {
            showNetworkLibrary();
            return;
        }
        syncButton->hide();
        // This is an index change too: it enters this slot again with 0, so the local branch below
        // has already reopened, listed and searched the local library when the call returns.
        // Nothing is left to do here but leave.
        typeBox->setCurrentIndex(0);
        return;
    }
    if (index != 0)
        return;
    m_model.clearLists();
    m_hosts.window.showLibraryType(tr("识别检测"), tr("加入数据库"), QString());
    m_hosts.window.setBusy(true);
    // The local library is reopened before the categories and the rows are read, as both come from
    // the model.
    m_model.reopenLocal();
    syncButton->hide();
    // The local file's categories, not the cloud's, filter the local search.
    loadCategories();
    search();
    m_hosts.window.setBusy(false);
}

void ViewDatabaseWidget::viewTypeChanged(int index)
{
    if (index == 0)
        syncButton->setText(tr("同步标准谱库"));
    else if (index == 1)
        syncButton->setText(tr("同步检测记录"));
    else
        return;
    // The view is set before the search, because the search's refresh asks the model for the
    // columns and the rows of the view it has then. Any index other than 0 and 1, such as the -1
    // of an empty box, has returned above and leaves the view alone.
    m_model.setView(index);
    search();
}

void ViewDatabaseWidget::downloadSpec()
{
    if (m_busy || !m_model.isCloud())
        return;
    // Kept in a variable because refreshTable empties the table, and the current row is lost with
    // its cells.
    const int row = table->currentRow();
    LibraryBrowserModel::Download outcome;
    {
        BusyScope busy(m_busy, [this](bool on) { setBusy(on); });
        outcome = m_model.download(row);
    }
    // Only a repeated download and a successful one are answered here; any other outcome leaves
    // the table as it is, without a message from this method.
    if (outcome == LibraryBrowserModel::Download::Duplicate) {
        Prompter::instance()->warning(m_hosts.window.dialogParent(), tr("提示"), tr("重复下载"), QMessageBox::Ok);
        return;
    }
    if (outcome == LibraryBrowserModel::Download::Downloaded) {
        refreshTable();
        // The refresh is over and the table's signals are on again, so making the row current
        // emits currentItemChanged, which draws the spectrum just downloaded through itemChanged
        // and updatePlot.
        table->setCurrentCell(row, 0);
    }
}

void ViewDatabaseWidget::showToolTip(QModelIndex index)
{
    // A double click does something only in the network library, as downloadSpec returns at once
    // for the local one, so the hint is kept to the same case.
    if (!m_model.isCloud())
        return;
    if (!index.isValid()) {
        qDebug() << "Invalid index";
        return;
    }
    QToolTip::showText(QCursor::pos(), tr("双击下载图谱"));
}

bool ViewDatabaseWidget::buildContextMenu(const QPoint &pos)
{
    // clear deletes only the actions the menu itself owns, here the separators added by the last
    // call. The six page actions have no owner in the menu and can be added again.
    menu->clear();
    if (!table->itemAt(pos))
        return false;
    // The offer is asked for the current row and not for the row at pos, because the current row
    // is the one the actions read when they are triggered.
    const LibraryBrowserModel::MenuOffer offer = m_model.menuOffer(table->currentRow());
    if (!offer.any())
        return false;
    if (offer.view)
        menu->addAction(viewAction);
    if (offer.add)
        menu->addAction(addAction);
    // The editor and the deletion work on the local file's own spectra, the upload sends the
    // local Raman library file; saving takes any listed spectrum out.
    // Detection rows are results, not spectra: nothing of theirs to save.
    const bool spectrumRow = offer.remove || (offer.view && m_model.isCloud());
    if (spectrumRow)
        menu->addSeparator();
    if (offer.remove)
        menu->addAction(editAction);
    if (spectrumRow)
        menu->addAction(saveAction);
    if (offer.remove && m_hosts.view.runningMode() == 1)
        menu->addAction(uploadAction);
    if (offer.remove) {
        menu->addSeparator();
        menu->addAction(deleteAction);
    }
    return true;
}

void ViewDatabaseWidget::showContextmenu(const QPoint &pos)
{
    if (buildContextMenu(pos))
        Prompter::instance()->execMenu(menu, QCursor::pos());
}

void ViewDatabaseWidget::deleteItem()
{
    if (Prompter::instance()->question(m_hosts.window.dialogParent(), tr("删除数据"),
                                       tr("是否确认删除当前数据，删除后将不能恢复，请谨慎操作"),
                                       QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const int row = table->currentRow();
    // The table's row is removed only after the model has deleted its record. When the model
    // refuses, both stay, and the table rows keep matching the positions in the model's list.
    if (!m_model.deleteRow(row))
        return;
    table->removeRow(row);
    DbManager *library = m_model.library();
    // The search is given the library's spectra as read again after the deletion, so the deleted
    // one is not among them.
    if (library)
        m_hosts.search.setSearchLibraryRecords(library->getAllSpectra());
}

void ViewDatabaseWidget::synNetworkDb()
{
    if (Prompter::instance()->warning(m_hosts.window.dialogParent(), tr("警告"), tr("同步操作会覆盖本地数据库内容，是否继续？"),
                                      QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // The view shown decides what is synchronised: true stands for the detection records, false
    // for the standard library. When the coordinator does not start a pass, a toast says that a
    // synchronisation is going on, and the progress display is left as it is.
    if (!m_sync->startSynchronisation(m_model.view() == LibraryBrowserModel::DetectionView)) {
        m_hosts.window.showToast(tr("正在同步"), 1000);
        return;
    }
    m_hosts.window.showSyncProgress(true);
}

void ViewDatabaseWidget::synNetworkAddToSqlite()
{
    m_sync->firstPassComplete();
}

void ViewDatabaseWidget::synNetworkDbTermination()
{
    // The coordinator counted what the passes could not download or write: an incomplete copy
    // is not reported as a finished one.
    if (m_syncFailures == 0)
        m_hosts.window.showToast(tr("同步谱库结束"), 1000);
    else
        Prompter::instance()->warning(m_hosts.window.dialogParent(), tr("同步标准谱库"),
                                      tr("同步谱库结束，%1 条数据未能同步").arg(m_syncFailures), QMessageBox::Ok);
    // Reset so that a later call of this slot with no new count before it reports a plain end and
    // not the old failures.
    m_syncFailures = 0;
    m_hosts.window.showSyncProgress(false);
}

void ViewDatabaseWidget::startCloudSearch()
{
    // Set before the search starts, so the end of the search cannot arrive first. The
    // coordinator's cloudSearchFinished signal, connected in initUi, takes it back.
    m_hosts.window.setBusy(true);
    m_sync->startCloudSearch();
}

// ---- plotting and record transfer --------------------------------------------------------------

void ViewDatabaseWidget::viewCurSpectrum()
{
    // The table gives -1 when it has no current cell, and then the plot stays as it is.
    const int row = table->currentRow();
    if (row >= 0)
        updatePlot(row);
}

void ViewDatabaseWidget::itemChanged(QTableWidgetItem *)
{
    // The item passed in may be null when the table loses its current cell, so it is ignored and
    // the row is read from the table.
    viewCurSpectrum();
}

bool ViewDatabaseWidget::clearForCurves()
{
    // Callers must stop on false: addCurve and the final replot use the plotter without testing it
    // again.
    SpectrumPlotter *plotter = m_hosts.view.plotter();
    if (!plotter || !plotter->hasPlot())
        return false;
    plotter->clearPlot();
    return true;
}

void ViewDatabaseWidget::addCurve(int k, const QString &name, QVector<double> x,
                                  QVector<double> y, const QColor *colour)
{
    // The arrays were passed by value, so normalising them here leaves the caller's own untouched.
    applyDisplayNormalization(x, y);
    // The number makes the overlay's key, so the curves of one drawing need different numbers: k =
    // 2 gives "library browser 2".
    const QString overlay = QStringLiteral("library browser %1").arg(k);
    if (colour)
        m_hosts.view.plotter()->setOverlay(overlay, x, y, QPen(*colour), name);
    else
        m_hosts.view.plotter()->setOverlay(overlay, x, y, name);
}

void ViewDatabaseWidget::updatePlot(int row)
{
    const QList<QVariantMap> &list = m_model.shownList();
    if (row < 0 || row >= list.size())
        return;
    QVector<double> x, y;
    // The curve is computed before the plot is cleared, so a record that yields none leaves the
    // previous curve standing.
    if (!LibraryPlotData::recordCurve(list.at(row), ConfigManager::getInstance()->getXAxisType(),
                                      m_hosts.view.displayMode() == 3, &x, &y))
        return;
    if (!clearForCurves())
        return;
    double lower = 0, upper = 0;
    LibraryPlotData::xRange(x, &lower, &upper);
    addCurve(0, list.at(row).value("name").toString(), x, y, nullptr);
    SpectrumPlotter *plotter = m_hosts.view.plotter();
    plotter->setXRange(lower, upper);
    plotter->rescaleYAxis(true);
    plotter->replot();
}

void ViewDatabaseWidget::updatePlots(QList<int> rows)
{
    if (!clearForCurves())
        return;
    const QList<QColor> palette = ConfigManager::getInstance()->getRainbowColors();
    const QList<QVariantMap> &list = m_model.records;
    for (int k = 0; k < rows.size(); ++k) {
        const int row = rows.at(k);
        if (row < 0 || row >= list.size()) {
            qDebug() << "id out of index";
            continue;
        }
        QVector<double> x, y;
        LibraryPlotData::processedCurve(list.at(row), &x, &y);
        // The colour follows the position in rows and starts over when the palette is used up:
        // with 7 colours, k = 7 takes colour 0 again. A skipped row still uses up its position, so
        // for rows {4, 99, 2} in a list of 10 records the last curve is number 2 with colour 2. An
        // empty palette must not reach the modulo; it gives the default pen instead.
        const QColor colour = palette.isEmpty() ? QColor() : palette.at(k % palette.size());
        addCurve(k, list.at(row).value("name").toString(), x, y, palette.isEmpty() ? nullptr : &colour);
    }
    // One redraw after the loop shows all the curves at once.
    m_hosts.view.plotter()->replot();
}

void ViewDatabaseWidget::updateAllPlots()
{
    if (!clearForCurves())
        return;
    const QList<QColor> palette = ConfigManager::getInstance()->getRainbowColors();
    const QList<QVariantMap> &list = m_model.records;
    for (int i = 0; i < list.size(); ++i) {
        QVector<double> x, y;
        LibraryPlotData::processedCurve(list.at(i), &x, &y);
        // Here the record's index serves as curve number and as colour position, as no record is
        // skipped.
        const QColor colour = palette.isEmpty() ? QColor() : palette.at(i % palette.size());
        addCurve(i, list.at(i).value("name").toString(), x, y, palette.isEmpty() ? nullptr : &colour);
    }
    m_hosts.view.plotter()->replot();
}

void ViewDatabaseWidget::updatePlotNetwork(int row)
{
    const QList<QVariantMap> &list = m_model.records;
    // clearForCurves stands last in the condition, so a row outside the list returns before the
    // plot is emptied.
    if (row < 0 || row >= list.size() || !clearForCurves())
        return;
    QVector<double> x, y;
    LibraryPlotData::networkCurve(list.at(row), ConfigManager::getInstance()->getXAxisType(), &x, &y);
    // Records of the network library carry their name under "materialName", where updatePlot reads
    // "name".
    addCurve(0, list.at(row).value("materialName").toString(), x, y, nullptr);
    m_hosts.view.plotter()->replot();
}

void ViewDatabaseWidget::viewAddSpectrum()
{
    const int row = table->currentRow();
    // The bound is that of records, the list read below, and not that of the shown list.
    if (row < 0 || row >= m_model.records.size())
        return;
    const LibraryPlotData::Transfer t = LibraryPlotData::transfer(
        m_model.records.at(row), [this](const QVector<double> &x, int type) { return m_hosts.view.convertXAxis(x, type); },
        ConfigManager::getInstance()->nextPlotColor(-1));
    m_hosts.records.addRecord(t.arrays, t.record);
}

void ViewDatabaseWidget::updateSpectrum()
{
    const int row = table->currentRow();
    if (row < 0 || row >= m_model.records.size())
        return;
    std::unique_ptr<ModifyBaseDialog> dialog(new ModifyBaseDialog(m_libraries, nullptr));
    dialog->setRecord(m_model.records.at(row));
    Prompter::instance()->execDialog(dialog.get());
    dialog.reset();
    // The dialog's result is not looked at: the rows are read again after a cancelled edit as
    // well. The dialog is already destroyed by then.
    search();
}

// ---- the ways out: files and the handheld spectrometer -----------------------------------------

QString ViewDatabaseWidget::chooseExportFolder()
{
    ConfigManager *settings = ConfigManager::getInstance();
    QString start = settings->getFastSavePath();
    // A remembered folder that no longer exists is passed over, so the file dialog starts at the
    // export folder instead.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport);
    const QString folder =
        Prompter::instance()->getExistingDirectory(m_hosts.window.dialogParent(), tr("请选择模板保存路径..."), start);
    if (folder.isEmpty())
        return QString();
    // Stored only after a choice, so cancelling keeps the folder remembered before.
    settings->setFastSavePath(folder);
    return folder;
}

void ViewDatabaseWidget::exportAllSpectrum()
{
    if (m_busy)
        return;
    const QString folder = chooseExportFolder();
    if (folder.isEmpty())
        return;
    LibraryBrowserModel::ExportOutcome outcome;
    {
        BusyScope busy(m_busy, [this](bool on) { setBusy(on); });
        // The folder was asked for before the page became busy. From here on the model does the
        // writing and reports its progress to the window through the callback.
        outcome = m_model.exportAll(folder, storedCategoryChoice(categoryBox), [this](int value) { m_hosts.window.updateProgress(value); });
    }
    // A refusal is told apart from files that failed: it gets its own message and returns before
    // the number of failures is looked at.
    if (outcome.refused) {
        Prompter::instance()->information(m_hosts.window.dialogParent(), tr("问题"), tr("只能导出自建库"), QMessageBox::Ok);
        return;
    }
    if (outcome.failed > 0)
        Prompter::instance()->warning(m_hosts.window.dialogParent(), tr("导出数据库"), tr("有 %1 个文件未能导出").arg(outcome.failed),
                                      QMessageBox::Ok);
}

void ViewDatabaseWidget::saveSpectrum()
{
    const int row = table->currentRow();
    if (m_busy || row < 0 || row >= m_model.shownList().size())
        return;
    Prompter *prompter = Prompter::instance();
    bool written = false;
    if (m_model.isCloud()) {
        QVector<double> x, y;
        // Declared outside the block so the busy state ends before the file dialog opens. The
        // spectrum is fetched before a path is asked for, so a failed fetch never leads to that
        // dialog.
        bool arrived;
        {
            BusyScope busy(m_busy, [this](bool on) { setBusy(on); });
            arrived = m_model.cloudSpectrum(row, &x, &y);
        }
        if (!arrived)
            return; // the network client told the operator why
        const QString path = prompter->getSaveFileName(this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                                       QStringLiteral("CSV File(*.csv)"));
        FileDialogFolders::rememberFile(FileDialogFolders::Kind::SpectraExport, path);
        if (path.isEmpty())
            return;
        written = LibraryExport::writeFile(path, LibraryExport::csvText(x, y, false));
    } else {
        const QString path =
            prompter->getSaveFileName(this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                      QStringLiteral("JCAMP-DX(*.dx *.jdx)"));
        FileDialogFolders::rememberFile(FileDialogFolders::Kind::SpectraExport, path);
        // The row was checked against the shown list above, but records is the list read here, and
        // it may have changed while the file dialog ran its event loop. The bound is therefore
        // tested now, right before the reference is taken.
        if (path.isEmpty() || row >= m_model.records.size())
            return;
        const QVariantMap &record = m_model.records.at(row);
        QVector<double> x, y;
        LibraryPlotData::processedCurve(record, &x, &y);
        const QDateTime now = QDateTime::currentDateTime();
        const std::string organisation = ConfigManager::getInstance()->getOrganisationName().toStdString();
        JcampDx file;
        SpectrumFiles::fillJcampCommon(file, record.value("name").toString(), now, record.value("laserlength").toString(),
                                       record.value("laserlevel").toString(), record.value("intgrtime").toString(), x, y);
        file.setOrigin(organisation);
        file.setOwner(organisation);
        file.setXUnits("Raman Shift(cm-1)");
        file.setYUnits("Intensity");
        // The path goes out as wide text, which keeps the Chinese characters a file name may
        // contain.
        written = file.writeFile(path.toStdWString());
    }
    // Cancelling has returned earlier in both branches, so false here means that writing failed.
    // The message is the one exportAllSpectrum uses, with its count fixed at 1.
    if (!written)
        prompter->warning(m_hosts.window.dialogParent(), tr("保存当前数据"), tr("有 %1 个文件未能导出").arg(1), QMessageBox::Ok);
}

void ViewDatabaseWidget::download()
{
    // A missing library file is not offered to the device; nothing is said, as before.
    QFile file(QDir(AppPaths::applicationDir()).filePath(QStringLiteral("speclib.db")));
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return;
    // The whole file is read into memory and closed at once, so it is not held open while a
    // message waits or the transfer runs.
    const QByteArray bytes = file.readAll();
    file.close();
    const QUrl url(ConfigManager::getInstance()->getHandheldUrl(), QUrl::StrictMode);
    // Scheme and host are tested besides isValid, because QUrl takes a bare relative path for a
    // valid URL although no request can be sent to it.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        // No request was made, so there is no status code: the address is what failed.
        Prompter::instance()->information(
            this, tr("上传失败"),
            tr("手持设备地址无效：%1").arg(ConfigManager::getInstance()->getHandheldUrl())
                + tr("\n文件上传到手持式设备失败，请您确认一下您的电脑是否连接上手持设备"),
            QMessageBox::Ok);
        return;
    }
    // The boundary depends on the file's bytes, since it must not occur inside the content it
    // encloses. The same one goes into the body and the request, as the receiver needs it to find
    // the parts.
    const QByteArray boundary = HandheldLibraryUpload::boundaryFor(bytes, *QRandomGenerator::global());
    const QByteArray body = HandheldLibraryUpload::body(boundary, bytes);
    QNetworkRequest request = HandheldLibraryUpload::request(url, boundary, body.size());
    // A device that stops answering ends the transfer after a while without progress.
    request.setTransferTimeout(FixedWaits::ms(30000));
    // The manager is made once and connected here only, so each upload reaches replyFinish a
    // single time. As a child of the page it is deleted with it.
    if (!m_uploads) {
        m_uploads = new QNetworkAccessManager(this);
        connect(m_uploads, &QNetworkAccessManager::finished, this, &ViewDatabaseWidget::replyFinish);
    }
    m_uploads->post(request, body);
}

void ViewDatabaseWidget::replyFinish(QNetworkReply *reply)
{
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString status = code.isValid() ? QString::number(code.toInt()) : QString();
    // Only status 200 counts as success: a 204 is reported as a failed upload although Qt sees no
    // error in it. When no answer came, the status is empty and fails this test as well.
    if (reply->error() != QNetworkReply::NoError || status != QLatin1String("200")) {
        // Without an answer there is no status code: the network's own account of what failed.
        const QString what = status.isEmpty() ? reply->errorString() : tr("状态码：") + status;
        Prompter::instance()->information(
            this, tr("上传失败"), what + tr("\n文件上传到手持式设备失败，请您确认一下您的电脑是否连接上手持设备"),
            QMessageBox::Ok);
    } else {
        qDebug().noquote() << QString::fromUtf8(reply->readAll());
        Prompter::instance()->information(this, tr("上传成功"), tr("文件成功上传到手持式设备，可以使用新的数据库进行分析"),
                                          QMessageBox::Ok);
    }
    // The access manager leaves its replies to the receiver of finished. The deletion is deferred
    // because the reply must not be deleted inside a slot that its own end has called.
    reply->deleteLater();
}
