#pragma once

#include "SpectrumRecord.h"

#include <QPoint>
#include <QTabWidget>
#include <QUuid>
#include <QVector>

class DataSource;
class QComboBox;
class QLabel;
class QLineEdit;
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

// The record page "记录": one top-level item per stored record, the live acquisition pinned first
// with its two curve switches, mapping groups with their "DATA" members; keeps the spectrum plot
// in step with the check marks and the current item; holds the auto-save controls the device
// panel reads and the fast-save folder. Records are found by the id their item holds.
class DataSourcePanel : public QTabWidget
{
    Q_OBJECT
public:
    explicit DataSourcePanel(RecordPageHost *host, QWidget *parent = nullptr);

    // A new top-level item for the record: checked when asked or when no top-level item is
    // current; the live record gets its switches "原始谱图" and "扣除背景", others two information
    // children; the colour swatch and role 359 only when the record has "plot_color".
    QTreeWidgetItem *addSpectrumItem(SpectrumRecord record, bool checked);
    // A member item "DATA" of a mapping group.
    QTreeWidgetItem *addDataItem(QTreeWidgetItem *parent, const SpectrumRecord &record, Qt::CheckState state,
                                 const QString &text357, const QString &text358);
    // Takes the store's last acquisition: the first commit appends it (it becomes record 0 and
    // the live item), every later one replaces record 0 in place. Emits lastDataChange.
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
    // record named after the file.
    void exportSpectra();

    bool hasCurrentItem() const;
    bool currentItemIsChild() const;

    QTreeWidget *treeWidget = nullptr;
    QComboBox *autoSaveCombo = nullptr;     // "自动采集设置"
    QComboBox *saveFileModeCombo = nullptr; // "自动保存设置"
    QComboBox *overlayCombo = nullptr;      // "叠加显示设置"
    QLabel *savedFrameCountLabel = nullptr; // "保存帧数:"
    QLineEdit *savePathEdit = nullptr;
    QPushButton *savePathButton = nullptr; // "修改保存路径"

    // Used by the quick save of the last acquisition.
    int quickSaveCounter = 1;

Q_SIGNALS:
    void lastDataChange();
    void itemSelectedChange(QUuid id);

public Q_SLOTS:
    // The plot's selection coming back: makes the record's item current; emits nothing.
    void setSelectItem(QUuid id);
    // The record context menu arrives with the record commands.
    void showContextmenu(QPoint pos);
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
    struct ChainFiles;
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
    // Set until the first commit, which appends the live record.
    bool newRecord = true;
};
