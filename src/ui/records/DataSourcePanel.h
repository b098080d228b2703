#pragma once

#include "records/SpectrumRecord.h"

#include <QPoint>
#include <QTabWidget>
#include <QUuid>
#include <QVector>

class DataSource;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RecordPageHost;

// Data roles of the record tree's column 0.
namespace RecordItemRole {
inline constexpr int Id = 356;        // QUuid: the record's "id" (record and member items)
inline constexpr int PointText1 = 357; // first text of a mapping point (member items)
inline constexpr int PointText2 = 358; // second text of a mapping point (member items)
inline constexpr int PlotColor = 359; // the record's "plot_color" (record items that have one)
} // namespace RecordItemRole

// The record tree's layout, shared by the record page's parts.
namespace RecordTree {
// A group item holds its members from this child on.
inline constexpr int FirstMemberChild = 2;
bool isGroupItem(const QTreeWidgetItem *item);
// The record id of a record or member item (null for none).
QUuid idOf(const QTreeWidgetItem *item);
} // namespace RecordTree

// The record page "记录": one top-level item per stored record, the live acquisition pinned first
// with its two curve switches, mapping groups with their "DATA" members; keeps the spectrum plot
// in step with the check marks and the current item; holds the auto-save controls the device
// panel reads and the fast-save folder. Records are found by the id their item holds.
class DataSourcePanel : public QTabWidget
{
    Q_OBJECT
public:
    explicit DataSourcePanel(RecordPageHost *host, QWidget *parent = nullptr);
    ~DataSourcePanel() override;

    // A new top-level item for the record: checked when asked or when no top-level item is
    // current; the live record gets its switches "原始谱图" and "扣除背景", others two information
    // children; the colour swatch and role 359 only when the record has "plot_color".
    QTreeWidgetItem *addSpectrumItem(SpectrumRecord record, bool checked);
    // A member item "DATA" of a mapping group.
    QTreeWidgetItem *addDataItem(QTreeWidgetItem *parent, const SpectrumRecord &record, Qt::CheckState state,
                                 const QString &text357, const QString &text358);
    // Has the store take its last acquisition as the live record (the store's rule: appended
    // with a new live item, or record 0 replaced in place). The tree follows every such commit,
    // this one or the frame path's, and emits lastDataChange.
    void commitLastAcquisition();

    // The record index of the current top-level item (found by its id); -1 for none, a child or a
    // group item, which has no record.
    int getCurrentIndex() const;
    // Role 356 of the current item; null when none.
    QUuid getCurrentId() const;
    QString getCurrentItemText() const;
    // The current record's x values of the shown axis and its processed intensities; a box and
    // the outputs untouched when there is no such record or it holds no data.
    void getCurrentSpectrum(QVector<double> &x, QVector<double> &y);
    // Role 356 of every checked top-level item, in tree order.
    QList<QUuid> getCheckedSpectrumIds() const;
    // The live item and its switch "原始谱图" / "扣除背景" are ticked.
    bool isRawChecked() const;
    bool isDarkSubtractedChecked() const;
    // The live item's switches unticked and disabled / enabled again (check states kept).
    void disableChildItems();
    void enableChildItems();
    // Only the first item selected and ticked, then redraws.
    void selectFirstOnly();
    // The last top-level item whose text matches (ignoring case) becomes current.
    void setCurrentItemByName(const QString &name);
    // The three auto-save combo boxes together.
    void setButtonsEnabled(bool enabled);
    // In transmission and reflection modes, the colour of the current ticked record.
    void showCurrentColorResult();

    // Recomputes the processed arrays of record i from its acquisition arrays with the settings
    // panel's chain, stores them and redraws; false (nothing stored) for no such record, a record
    // without wavelengths or raw values, or a step that cannot pair its vectors.
    bool preprocessSpectrum(int i);

    // Writes one spectrum to record "file_path" or to the file the operator picks, in the
    // format the path's ending names, after the export x clip. The path written; empty when
    // the data were missing, the operator cancelled, the ending is unknown or the file was
    // not written (each but the cancel reported in a box).
    QString saveSpectrumFile(QVector<double> x, QVector<double> y, SpectrumRecord record);
    // The same for values of one of the record's lists (1 raw, 2 dark-subtracted, 3 processed,
    // -1 the displayed one): the file names the quantity that list holds. Points whose x or y is
    // not a finite number are left out, and the operator is told which; with none left nothing
    // is written.
    QString saveSpectrumFile(QVector<double> x, QVector<double> y, SpectrumRecord record, int dataKind);
    // Writes the members of the group item (the current item when none is given) into one
    // group file at record "file_path" or a picked path; the laser values come from the
    // record. True when the file was written; a group of fewer than three children, a
    // cancel or a failure (reported) write nothing.
    bool saveMicFile(SpectrumRecord record, QTreeWidgetItem *item = nullptr);
    // ".csv", ".txt", ".jdx" or ".spc" for a batch action named "CSV", "TXT", "JCAMP-DX" or
    // "SPC"; empty for anything else.
    QString fileSuffixForType(QObject *sender) const;
    // The last acquisition into "fast-yyMMdd-hhmm-NNN.csv" in the fast-save folder, then kept
    // as a new unticked record.
    void quickSaveLastAcquisition();
    // The current record, as it is or on the unit grid, to a picked file, then kept as a new
    // record named after the file. True when the file was written.
    bool exportSpectra();

    bool hasCurrentItem() const;
    bool currentItemIsChild() const;
    // The children of the current item (a group of frames has three or more); 0 for none.
    int currentItemChildCount() const;
    // The last top-level item (the newest record group), null when the tree is empty.
    QTreeWidgetItem *lastTopLevelItem() const;
    void makeCurrentItem(QTreeWidgetItem *item);
    // Unticks every top-level item but the first (the live record).
    void uncheckTopLevelItemsExceptFirst();

    // "自动采集设置" on saving every acquired frame.
    bool isAutoSaving() const;
    // "叠加显示设置" on "叠加显示": the checked records are drawn with the live curves.
    bool overlaysRecords() const;
    // "自动保存设置": 0 a file per frame, 1 one file for the run.
    int saveFileMode() const;
    // One more frame saved: the count "保存帧数:" goes up by one.
    void countSavedFrame();

    // Refills the context menu for a request at pos in the tree: false (the menu left empty)
    // for empty space or a child item. The export texts follow the stored running mode;
    // rename and colour are offered off the live item only.
    bool fillContextMenu(const QPoint &pos);

    // Used by the quick save of the last acquisition.
    int quickSaveCounter = 1;

private:
    friend struct DataSourcePanelProbe;
    // The record commands the context menu offers (owned by the panel, empty icons).
    QAction *renameAct = nullptr;                 // "修改谱图名称"
    QAction *modifyColorAct = nullptr;            // "修改曲线颜色"
    QAction *viewAllAct = nullptr;                // "全选所有谱图"
    QAction *viewNoneAct = nullptr;               // "不选所有谱图"
    QAction *saveAmbientBackgroundAct = nullptr;  // "保存光谱为环境背景"
    QAction *clearAmbientBackgroundAct = nullptr; // "清除环境背景"
    QAction *addToDatabaseAct = nullptr;          // "加入数据库"
    QAction *librarySearchAct = nullptr;          // "检测识别"
    QAction *deleteCurAct = nullptr;              // "移除当前数据(不删除磁盘上的数据)"
    QAction *exportOrgAct = nullptr;              // "导出不插值的原始数据"
    QAction *exportOrgReduceAct = nullptr;        // text by running mode
    QAction *exportCurAct = nullptr;              // text by running mode
    QAction *export1nmAction = nullptr;           // text by running mode
    QAction *preHandlingAllAct = nullptr;         // "批量使用数据处理算法"
    QAction *preHandlingSingleAct = nullptr;      // "仅对当前光谱使用数据处理算法"
    QAction *deleteAllAct = nullptr;              // "清空列表"
    // The batch exports, each with the entries "CSV", "TXT", "JCAMP-DX" and "SPC".
    QMenu *batchOriginalMenu = nullptr;  // "批量导出不插值的原始数据"
    QMenu *batchOffDarkMenu = nullptr;   // "批量导出扣背景后数据"
    QMenu *batchProcessedMenu = nullptr; // "批量导出处理后数据"
    // The context menu of the tree (no parent), refilled for every request.
    QMenu *contextMenu = nullptr;

Q_SIGNALS:
    void lastDataChange();
    // The automatic saving was switched ("自动采集设置") or its layout chosen ("自动保存设置"):
    // whether spectra are saved, and the layout (0 a file each, 1 one file).
    void savingChoiceChanged(bool autoSaving, int layout);
    void itemSelectedChange(QUuid id);

public Q_SLOTS:
    // The plot's selection coming back: makes the record's item current; emits nothing.
    void setSelectItem(QUuid id);
    // The context menu of a top-level item, at the mouse cursor.
    void showContextmenu(QPoint pos);
    // The current record's name and the file it was saved under, together; the live item and
    // names that could leave the file's folder are refused.
    void renameSpectrum();
    // A new curve colour for the current item's record (not the first record).
    void modifycolor();
    // Takes the current record (a group: its member records) out of the list after a question;
    // files on disk stay.
    void deleteCurSpectrum();
    // Takes every record out of the list, the live one only with removeAll; files stay.
    void deleteAllSpectrum(bool removeAll, bool ask);
    void deleteAllSpectrum(bool removeAll);
    void deleteAllSpectrum();
    // The current spectrum as lines of x, a tab and y on the clipboard, as absorbance where the
    // window shows it so. True when the clipboard holds the text afterwards.
    bool copyCurSpectrum();
    // The window's library commands, for a current top-level item only.
    void addToDatabase();
    void librarySearch();
    // The current record's "off_dark" spectrum becomes the Raman ambient background.
    void saveSpecToAmbientBackground();
    // Empties the ambient background (keeping its capacity).
    void clearAmbientBackground();
    // Draws only the current item (the only item when none is current).
    void viewCurSpectrum();
    // Draws every ticked record (all members of a group with a ticked member).
    void viewSelSpectrum();
    // The same with new axis ranges.
    void viewSelSpectrumUpdateAxis();
    void viewAllSpectrum();
    void viewNoneSpectrum();
    // The chain on the current record / on every top-level record, each reported once.
    void preHandlingSingleMenu();
    void preHandlingAllMenu();
    // A click on an item: a group passes its check state to its members, the item becomes
    // current, the plot is redrawn, the colour evaluated, and the selection announced.
    void itemChanged(QTreeWidgetItem *item, int column);
    // Asks for the fast-save folder; a null string when cancelled.
    QString dirSelectFun();
    // Asks for the file the device panel saves acquisitions into.
    void saveOptionClick(bool on);
    // The current record's raw, dark-subtracted and processed spectrum (a group: its members)
    // and the processed spectrum on the unit grid, each to a picked file.
    void exportOrgSpectrum();
    void exportOrgReduceSpectrum();
    void exportCurSpectrum();
    void export1nmAct();
    // Every ticked record into one picked folder; the sending action's text names the type.
    void exportBatchOriginalSpectrum();
    void exportBatchOffDarkSpectrum();
    void exportBatchProcessedSpectrum();

private:
    QTreeWidget *treeWidget = nullptr;
    QComboBox *autoSaveCombo = nullptr;     // "自动采集设置"
    QComboBox *overlayCombo = nullptr;      // "叠加显示设置"
    QComboBox *saveFileModeCombo = nullptr; // "自动保存设置"
    QLabel *savedFrameCountLabel = nullptr; // "保存帧数:"
    QLineEdit *savePathEdit = nullptr;
    QPushButton *savePathButton = nullptr; // "修改保存路径"

    struct ChainFiles;
    void createActions();
    // The record index of an item's own id; -1 for a null id or no such record.
    int recordIndexOfId(const QTreeWidgetItem *item) const;
    bool isLiveItem(const QTreeWidgetItem *item) const;
    // Asks whether to take records out of the list; true for Yes.
    bool confirmRemoval();
    // Takes a top-level item out of the tree with the records it stands for; true when at
    // least one record went (an item that stands for no record goes all the same unless
    // it is a group).
    bool removeItemRecords(QTreeWidgetItem *item);
    void exportCurrent(int xKind, int yKind, bool groupAsFile, bool unitGrid);
    void exportBatch(QObject *action, int yKind, const QString &word);
    // The record that speaks for a group item: its own, else its first member's; -1 for none.
    int groupRecordIndex(QTreeWidgetItem *item) const;
    bool groupHasData(QTreeWidgetItem *item, int xKind, int yKind) const;
    static ChainFiles readChainFiles();
    bool preprocessRecord(int i, const ChainFiles &files);
    // The record of a top-level item: its own, or a group's first member with a record.
    int recordIndexOfItem(QTreeWidgetItem *item) const;
    QTreeWidgetItem *liveItem() const;
    QTreeWidgetItem *currentTopLevelItem() const;
    DataSource *store() const;
    void drawChecked(bool rescale);
    void draw(const QList<QUuid> &ids, bool rescale);
    void setAllChecks(Qt::CheckState state);

    RecordPageHost *host;
    // The tree follows the store's live record: connected once the store is known.
    void followStore();
    void liveRecordCommitted(const QUuid &id, bool appended);
};
