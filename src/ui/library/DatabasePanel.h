#pragma once

#include "ui/identification/SearchPanelHosts.h"
#include "ui/library/LibraryBrowserHosts.h"

#include <QPoint>
#include <QTabWidget>

class QAction;
class QMenu;
class RunningModeLibrary;
class SearchResultWidget;
class ViewDatabaseWidget;

// The library panel: a library page of its own ("数据库") and a result view of its own
// ("匹配结果"), whose matches it draws in the main plot (the current one, all of them, or the
// current one beside the sample of the last search) and reports as a one-page PDF. The two pages
// are made on their first use: the window keeps the panel hidden.
class DatabasePanel : public QTabWidget
{
    Q_OBJECT
public:
    // The hosts and libraries must outlive the panel; the result view searches the near-infrared
    // library in running mode 21, the Raman library otherwise.
    DatabasePanel(const LibraryBrowserHosts &browserHosts, const SearchPanelHosts &searchHosts,
                  const RunningModeLibrary &libraries, int runningMode, QWidget *parent = nullptr);
    ~DatabasePanel() override;

    // Fills the menu for a click at pos (result table viewport coordinates); false where none is offered.
    bool buildContextMenu(const QPoint &pos);

    // The two pages, made with both tabs on the first call of either.
    ViewDatabaseWidget *browserPage();
    SearchResultWidget *resultsPage();
    // Brings the result view's tab forward.
    void showResultsPage();

public Q_SLOTS:
    void showContextmenu(const QPoint &pos);
    void viewCurSpectra();
    void viewAllSpectra();
    void viewComSpectra();
    void exportReport();

private:
    friend struct DatabasePanelProbe;
    // The result view's context menu and its entries.
    QMenu *menu = nullptr;
    QAction *viewCurrentAction = nullptr; // "查看当前谱图"
    QAction *viewAllAction = nullptr;     // "查看所有谱图"
    QAction *compareAction = nullptr;     // "查看谱图比较"
    QAction *exportAction = nullptr;      // "导出检索结果"

    // The result record of the table's current row; false when there is none.
    bool currentRecord(int *row);
    // The failure box of the report, with the cause below its first line.
    void reportFailed(const QString &cause);

    void makePages();

    LibraryBrowserHosts m_hosts;
    SearchPanelHosts m_searchHosts;
    const RunningModeLibrary &m_libraries;
    int m_runningMode = 0;
    ViewDatabaseWidget *browser = nullptr;
    SearchResultWidget *results = nullptr;
};
