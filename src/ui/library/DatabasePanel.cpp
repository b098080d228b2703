/*
 * Holds two tab pages, the library browser and the match results, and draws or exports the matches
 * chosen from a context menu on the result table. The pages are made on first use, so inside the
 * class they are reached through browserPage() and resultsPage(). The view commands clear the plot
 * and draw processed curves of the result list in it; the report prints the plot as it then
 * stands, with the name and similarity of the current match below it.
 */
#include "ui/library/DatabasePanel.h"
#include "app/FileDialogFolders.h"

#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "library/browser/LibraryPlotData.h"
#include "ui/widgets/Prompter.h"
#include "ui/fileformats/ReplacementPdf.h"
#include "ui/identification/SearchResultWidget.h"
#include "processing/SpectrumNormalization.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/library/LibraryBrowserHosts.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QTableWidget>

namespace {

// The overlay key comes from k and not from the name, so two records of the same name get separate
// keys such as "library panel 0" and "library panel 1". Without a pen the call leaves the choice
// to the plotter.
void drawn(SpectrumPlotter *plotter, int k, const QString &name, const QVector<double> &x,
           const QVector<double> &y, const QPen *pen)
{
    const QString overlay = QStringLiteral("library panel %1").arg(k);
    if (pen)
        plotter->setOverlay(overlay, x, y, *pen, name);
    else
        plotter->setOverlay(overlay, x, y, name);
}

} // namespace

DatabasePanel::DatabasePanel(const LibraryBrowserHosts &browserHosts, const SearchPanelHosts &searchHosts,
                             const RunningModeLibrary &libraries, int runningMode, QWidget *parent)
    : QTabWidget(parent), m_hosts(browserHosts), m_searchHosts(searchHosts), m_libraries(libraries),
      m_runningMode(runningMode)
{
    viewCurrentAction = new QAction(QIcon(), tr("查看当前谱图"), this);
    viewAllAction = new QAction(QIcon(), tr("查看所有谱图"), this);
    compareAction = new QAction(QIcon(), tr("查看谱图比较"), this);
    exportAction = new QAction(QIcon(), tr("导出检索结果"), this);
    menu = new QMenu;

    connect(viewCurrentAction, &QAction::triggered, this, &DatabasePanel::viewCurSpectra);
    connect(viewAllAction, &QAction::triggered, this, &DatabasePanel::viewAllSpectra);
    connect(compareAction, &QAction::triggered, this, &DatabasePanel::viewComSpectra);
    connect(exportAction, &QAction::triggered, this, &DatabasePanel::exportReport);
}

void DatabasePanel::makePages()
{
    // browser doubles as the mark that both pages exist; every later call returns here.
    if (browser)
        return;
    browser = new ViewDatabaseWidget(m_hosts, m_libraries, this);
    browser->setWindowTitle(tr("样本数据库"));
    results = new SearchResultWidget(m_searchHosts, m_runningMode == 21 ? 1 : 0, this);
    results->setWindowTitle(tr("匹配结果"));
    addTab(browser, tr("数据库"));
    addTab(results, tr("匹配结果"));

    QTableWidget *table = results->resultTableWidget();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QTableWidget::customContextMenuRequested, this, &DatabasePanel::showContextmenu);
}

ViewDatabaseWidget *DatabasePanel::browserPage()
{
    makePages();
    return browser;
}

SearchResultWidget *DatabasePanel::resultsPage()
{
    makePages();
    return results;
}

void DatabasePanel::showResultsPage()
{
    makePages();
    // The results page is added last, so count() - 1 is its tab.
    setCurrentIndex(count() - 1);
}

DatabasePanel::~DatabasePanel()
{
    // The menu has no parent widget, so it is deleted here; the actions are children of the panel.
    delete menu;
}

bool DatabasePanel::buildContextMenu(const QPoint &pos)
{
    // clear() deletes only the actions the menu owns, here the separator; the four commands belong
    // to the panel and can be added again.
    menu->clear();
    // A request outside the cells leaves the menu empty and returns false, and no menu opens.
    if (!resultsPage()->resultTableWidget()->itemAt(pos))
        return false;
    menu->addAction(compareAction);
    menu->addSeparator();
    menu->addAction(viewCurrentAction);
    menu->addAction(viewAllAction);
    menu->addAction(exportAction);
    return true;
}

void DatabasePanel::showContextmenu(const QPoint &pos)
{
    if (buildContextMenu(pos))
        Prompter::instance()->execMenu(menu, QCursor::pos());
}

bool DatabasePanel::currentRecord(int *row)
{
    *row = resultsPage()->resultTableWidget()->currentRow();
    // currentRow() is -1 when no cell is current. The row also serves as index into the result
    // list, so table and list must keep the same order.
    return *row >= 0 && *row < resultsPage()->results.size();
}

void DatabasePanel::viewCurSpectra()
{
    int row = 0;
    SpectrumPlotter *plotter = m_hosts.view.plotter();
    if (!currentRecord(&row) || !plotter || !plotter->hasPlot())
        return;
    plotter->setLegendVisible(false);
    plotter->clearPlot();
    QVector<double> x, y;
    LibraryPlotData::processedCurve(resultsPage()->results.at(row), &x, &y);
    applyDisplayNormalization(x, y);
    drawn(plotter, 0, resultsPage()->results.at(row).value("name").toString(), x, y, nullptr);
    plotter->replot();
}

void DatabasePanel::viewAllSpectra()
{
    SpectrumPlotter *plotter = m_hosts.view.plotter();
    if (!plotter || !plotter->hasPlot())
        return;
    plotter->setLegendVisible(false);
    plotter->clearPlot();
    // A palette of fewer than 20 colours is used round; an empty one leaves the default pen.
    const QList<QColor> palette = ConfigManager::getInstance()->getRainbowColors();
    for (int i = 0; i < resultsPage()->results.size(); ++i) {
        QVector<double> x, y;
        LibraryPlotData::processedCurve(resultsPage()->results.at(i), &x, &y);
        applyDisplayNormalization(x, y);
        // The colours start again at every 20th curve: with a palette of 7, curve 19 takes colour
        // 5 and curve 20 colour 0.
        const QPen pen(palette.isEmpty() ? QColor() : palette.at((i % 20) % palette.size()));
        drawn(plotter, i, resultsPage()->results.at(i).value("name").toString(), x, y, palette.isEmpty() ? nullptr : &pen);
    }
    plotter->replot();
}

void DatabasePanel::viewComSpectra()
{
    int row = 0;
    SpectrumPlotter *plotter = m_hosts.view.plotter();
    if (!currentRecord(&row) || !plotter || !plotter->hasPlot())
        return;
    plotter->setLegendVisible(true);
    plotter->clearPlot();
    // Copies, so that normalizing for display leaves the page's own sample arrays alone.
    QVector<double> sx = resultsPage()->sampleX, sy = resultsPage()->sampleY;
    applyDisplayNormalization(sx, sy);
    const QPen red(Qt::red);
    drawn(plotter, 0, tr("当前谱图"), sx, sy, &red);
    QVector<double> x, y;
    LibraryPlotData::processedCurve(resultsPage()->results.at(row), &x, &y);
    drawn(plotter, 1, tr("数据库"), x, y, nullptr);
    plotter->replot();
}

void DatabasePanel::exportReport()
{
    int row = 0;
    SpectrumPlotter *plotter = m_hosts.view.plotter();
    if (!currentRecord(&row) || !plotter || !plotter->hasPlot())
        return;
    const QVariantMap &record = resultsPage()->results.at(row);
    const QString name = record.value("name").toString();
    const double similarity = record.value("fcorr").toDouble();
    const QString path = Prompter::instance()->getSaveFileName(nullptr, tr("保存文件"), FileDialogFolders::startFolder(FileDialogFolders::Kind::Reports),
                                                               QStringLiteral("PDF File(*.pdf)"));
    if (path.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::Reports, path);
    // Printed into a temporary file that replaces an old report only when complete.
    ReplacementPdf target(path, QPrinter::HighResolution);
    QPrinter *printer = target.printer();
    const QPixmap picture = plotter->picture();
    QPainter painter;
    if (!printer || picture.isNull() || !painter.begin(printer)) {
        if (printer)
            target.fail(picture.isNull() ? tr("no picture of the plot") : tr("the report cannot be laid out"));
        reportFailed(target.errorString());
        return;
    }
    const QRect viewport = painter.viewport();
    // Whole multiples of the screen size as on the screen; a plot wider than the page is shrunk
    // to fit it instead of vanishing (an integer factor of 0).
    double s = double(viewport.width() / picture.width());
    // A page 1000 wide and a picture 1200 wide give 0 above and 940 / 1200, about 0.78, here; the
    // 60 leaves room for the offset of 30 on both sides.
    if (s < 1.0)
        s = double(viewport.width() - 60) / picture.width();
    painter.scale(s, s);
    painter.drawPixmap(30, 30, picture);
    // The scale is undone so the text keeps its font size; its position is multiplied by s
    // instead. The picture ends at height + 30, so the line sits 20 picture units below it.
    painter.scale(1.0 / s, 1.0 / s);
    // Each arg() acts on its own piece before the pieces are joined, so a "%1" in the name is not
    // replaced by the similarity.
    const QString line = tr("匹配结果") + QString::fromUtf8("： %1,  ").arg(name) + tr("相似度") +
                         QString::fromUtf8("： %1").arg(QString::number(similarity, 'g', 6));
    painter.drawText(QPointF(45 * s, (picture.height() + 50) * s), line);
    // The painter must finish the document before commit() lets it replace the old report.
    const bool ended = painter.end();
    if (!target.commit(ended))
        reportFailed(target.errorString());
}

void DatabasePanel::reportFailed(const QString &cause)
{
    Prompter::instance()->critical(m_hosts.window.dialogParent(), tr("导出报告"), tr("报告导出失败") + "\n" + cause, QMessageBox::Ok);
}
