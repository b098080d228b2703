#pragma once

#include "library/browser/LibraryBrowserModel.h"
#include "library/LibraryBrowserView.h"
#include "ui/library/LibraryBrowserHosts.h"

#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QTabWidget>
#include <QVariantMap>

class LibrarySyncCoordinator;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class RunningModeLibrary;
class SynNetworkDbThread;

// The library page "数据库": lists and searches the running mode's library (the local file or the
// network library), switches between the two through the login, downloads cloud entries, deletes
// local spectra, synchronises the local file with the network library, starts the cloud search,
// draws the selected spectrum in the main plot and copies it into the records. It binds its
// widgets to a LibraryBrowserModel and reaches the rest of the workbench through its hosts.
class ViewDatabaseWidget : public QTabWidget, public LibraryBrowserView
{
    Q_OBJECT
public:
    // The hosts and libraries must outlive the page.
    ViewDatabaseWidget(const LibraryBrowserHosts &hosts, const RunningModeLibrary &libraries,
                       QWidget *parent = nullptr);
    ~ViewDatabaseWidget() override;

    // "所有类别", then the category names of the running mode's library.
    void loadCategories();
    // A category added, removed or renamed: the filter's choices and the list's category column
    // (its rows read again with the query shown) follow at once.
    void followCategories();
    // The network client's working list of spectra.
    void setSpectraList(const QList<QVariantMap> &list);
    void showSpectra(const QList<QVariantMap> &spectra) override { setSpectraList(spectra); }
    // The cloud search of the current measurement, on the synchronisation thread.
    void startCloudSearch();
    // Rebuilds the table from the shown list.
    void refreshTable();
    // Asks for the export folder (starting at the fast-save folder, "./" when none) and keeps the
    // choice as the fast-save folder; a null text when the operator cancels.
    QString chooseExportFolder();

    // Fills the context menu for a click at pos (table viewport coordinates); false when no
    // menu is offered there.
    bool buildContextMenu(const QPoint &pos);

    const LibraryBrowserModel &model() const { return m_model; }
    LibrarySyncCoordinator &synchronisation() const { return *m_sync; }
    // True while a blocking request of the page waits.
    bool isBusy() const { return m_busy; }

public Q_SLOTS:
    void showContextmenu(const QPoint &pos);
    void search();
    void deleteItem();
    void viewCurSpectrum();
    void viewAddSpectrum();
    // The browser's curves on the host's plot: the row's, the network row's, those rows', every
    // listed record's.
    void updatePlot(int row);
    void updatePlotNetwork(int row);
    void updatePlots(QList<int> rows);
    void updateAllPlots();
    void updateSpectrum();
    void itemChanged(QTableWidgetItem *item);
    void downloadSpec();
    void showToolTip(QModelIndex index);
    void dbTypeChanged(int index);
    // A login made elsewhere (the library menu) switched the library to the network one: the
    // page, the detection and the add command show it from now on.
    void networkLibraryOpened();
    void viewTypeChanged(int index);
    void synNetworkDb();
    void synNetworkDbTermination();
    void synNetworkAddToSqlite();
    // The ways out of the program: the current row's spectrum to a file (CSV from the cloud,
    // JCAMP-DX from the local library), every listed spectrum to files in a folder, and the
    // local Raman library file to the handheld spectrometer at [Library] "handheld_url".
    void saveSpectrum();
    void exportAllSpectrum();
    void download();
    void replyFinish(QNetworkReply *reply);

private:
    friend struct ViewDatabaseWidgetProbe;
    // The page's own widgets, each under the object name of its member (the tests' probe reads them).
    SynNetworkDbThread *syncThread = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *queryButton = nullptr;  // "查询"
    QPushButton *syncButton = nullptr;   // "同步标准谱库" / "同步检测记录" (hidden)
    QComboBox *typeBox = nullptr;        // "本地 数据库", "云端 数据库"
    QComboBox *fieldBox = nullptr;       // "搜索物质名称", "搜索物质CAS"
    QComboBox *categoryBox = nullptr;    // "所有类别", then the categories
    QComboBox *viewBox = nullptr;        // "标准谱库", "检测记录"
    QLineEdit *searchEdit = nullptr;
    QMenu *menu = nullptr;
    QAction *viewAction = nullptr;   // "查看选择数据"
    QAction *addAction = nullptr;    // "添加至数据列表"
    QAction *deleteAction = nullptr; // "删除当前数据"
    QAction *editAction = nullptr;   // "编辑当前数据": the record editor (local standard spectra)
    QAction *saveAction = nullptr;   // "保存当前数据": the row's spectrum to a file
    QAction *uploadAction = nullptr; // "上传至手持设备": the local Raman library to the handheld device

    void showNetworkLibrary();
    void initUi();
    void setBusy(bool on);
    // Empties the plot for the browser's curves; false when there is nothing to draw with.
    bool clearForCurves();
    // Adds curve number k, normalised for display, under the record's name; no colour: the default pen.
    void addCurve(int k, const QString &name, QVector<double> x, QVector<double> y,
                  const QColor *colour);

    LibraryBrowserHosts m_hosts;
    const RunningModeLibrary &m_libraries;
    LibraryBrowserModel m_model;
    LibrarySyncCoordinator *m_sync = nullptr;
    bool m_busy = false;
    // The uploads' access manager, made on the first upload.
    QNetworkAccessManager *m_uploads = nullptr;
    // Records the last synchronisation could not copy.
    int m_syncFailures = 0;
};
