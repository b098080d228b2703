// The record page's file writers and exports: one record to a picked file, a mapping group
// to its group file, the ticked records into a folder, the last acquisition as a quick save.

#include "records/DataSource.h"
#include "app/FileDialogFolders.h"
#include "ui/records/DataSourcePanel.h"

#include "app/SaveFileEnding.h"
#include "app/ConfigManager.h"
#include "app/Translation.h"
#include "processing/LinearInterpolation.h"
#include "ui/widgets/Prompter.h"
#include "ui/records/RecordPageHost.h"
#include "app/SafeNames.h"
#include "fileformats/SpectrumFiles.h"
#include "records/RecordQuantity.h"
#include "records/UnitGrid.h"
#include "app/WorkbenchCodes.h"
#include "app/XRangeCrop.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTreeWidget>

#include <utility>

namespace {

using RecordTree::FirstMemberChild;
using RecordTree::idOf;
using RecordTree::isGroupItem;
// Data kinds of the store's lists: 1 raw, 2 dark-subtracted, 3 processed, -1 as displayed.
constexpr int RawKind = 1;
// With the x axis at type 1, exportBatch takes x from the raw lists instead of these, so x and y
// of one file can come from different kinds.
constexpr int DarkSubtractedKind = 2;
constexpr int ProcessedKind = 3;
// This stands for whichever list is on display; resolveKind turns it into 1, 2 or 3 before a
// header is made.
constexpr int DisplayedKind = -1;

// Two empty lists match in size yet hold nothing to export, so emptiness is refused first: 3 x
// with 3 y pass, 3 with 2 or 0 with 0 do not.
bool pairs(const QVector<double> &x, const QVector<double> &y)
{
    return !x.isEmpty() && !y.isEmpty() && x.size() == y.size();
}

// What the values of the record's list of this kind are: the list decides, never the display.
ListQuantity quantityOf(const SpectrumRecord &record, int kind, const RecordPageHost *host)
{
    // A record that keeps no quantity (one made before records kept it): its processed list holds
    // the running mode's.
    const ListQuantity unkept = RecordQuantity::ofRunningMode(host->currentRunningMode(), host->absorbanceDisplayed());
    // The fallback computed above counts only where the record itself does not say what its list
    // holds.
    return RecordQuantity::ofList(record, kind, unkept);
}

// The header of the record's list of this kind (1, 2 or 3: resolved, never -1).
SpectrumFileHeader headerOf(const SpectrumRecord &record, const RecordPageHost *host, int kind)
{
    ConfigManager *settings = ConfigManager::getInstance();
    SpectrumFileHeader header;
    header.name = record.value(RecordKey::Name).toString();
    header.laserLength = record.value(RecordKey::LaserLength).toString();
    header.laserLevel = record.value(RecordKey::LaserLevel).toString();
    header.intgrTime = record.value(RecordKey::IntgrTime).toString();
    header.device = record.value(RecordKey::Device).toString();
    header.xAxisType = settings->getXAxisType();
    // The captions speak the language the interface speaks, not one chosen for the next start.
    header.language = Translation::interfaceLanguage();
    // The text file's "##Y_AXIS:" names the list written.
    header.displayMode = kind;
    // The unit follows the record and the kind written, so a file of dark-subtracted values is not
    // labelled with the unit of the processed list.
    const ListQuantity quantity = quantityOf(record, kind, host);
    header.yUnit = quantity.unit;
    header.yUnitWord = quantity.word;
    // header.stamp: the clock when the header was made, set by its own initialiser.
    return header;
}

// The operator's sentence for the points left out of a file: the first few by number and values.
QString leftOutText(const QVector<int> &points, const QVector<double> &x, const QVector<double> &y)
{
    // The points are zero-based positions in x and y as they stand before removal, so this must
    // run before leaveOutPoints shortens the lists. Positions 4 and 9 are named as points 5 and
    // 10; with 7 positions the first five are named, an ellipsis follows and the count still says
    // 7.
    QStringList named;
    for (int k = 0; k < points.size() && k < 5; ++k) {
        const int i = points[k];
        named << DataSourcePanel::tr("第 %1 点（x = %2，y = %3）")
                     .arg(i + 1)
                     .arg(SpectrumFiles::number(x[i]), SpectrumFiles::number(y[i]));
    }
    if (points.size() > 5)
        named << QStringLiteral("…");
    return DataSourcePanel::tr("%1 个点的值不是有限数（NaN 或无穷大），未写入文件：%2")
        .arg(points.size())
        .arg(named.join(DataSourcePanel::tr("、")));
}

// The points of x inside the export clip; the lists unchanged when the clip is off.
void applyClip(const RecordPageHost *host, QVector<double> &x, QVector<double> &y)
{
    double start = 0.0;
    double end = 0.0;
    if (!host->exportClip(&start, &end))
        return;
    // The crop fills fresh lists because x and y are still its input; both are replaced together
    // afterwards, so they stay paired.
    QVector<double> xs;
    QVector<double> ys;
    cropToXRange(x, y, start, end, xs, ys);
    x = xs;
    y = ys;
}

// An empty result means that the writers have to ask the operator for a path. exportBatch sets
// this key on its copy of a record, and the writers then run without a dialog.
QString exportFilePath(const SpectrumRecord &record)
{
    return record.value(RecordKey::ExportFilePath).toString();
}

} // namespace

// ---- writers ---------------------------------------------------------------------------------

QString DataSourcePanel::saveSpectrumFile(QVector<double> x, QVector<double> y, SpectrumRecord record)
{
    return saveSpectrumFile(std::move(x), std::move(y), std::move(record), DisplayedKind);
}

// Writes one spectrum and returns the path written, or an empty string after a cancel or a
// failure. The lists come by value, so marking, clipping and leaving out points change only what
// goes into the file. The order matters: the kind is resolved for the header, unmeasured values
// are marked, the clip is applied, and only then are points that are not finite searched for and
// dropped.
QString DataSourcePanel::saveSpectrumFile(QVector<double> x, QVector<double> y, SpectrumRecord record, int dataKind)
{
    Prompter *prompter = Prompter::instance();
    // Tested before the dialog, so the operator is not asked to name a file for which there is no
    // data.
    if (!pairs(x, y)) {
        prompter->information(this, tr("错误"), tr("此数据不存在"));
        return QString();
    }
    QString path = exportFilePath(record);
    if (path.isEmpty()) {
        ConfigManager *settings = ConfigManager::getInstance();
        // The record's name, as a plain file name, stands preselected in the last export folder.
        const QString start = QDir(FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport))
                                  .filePath(sanitizeFileName(record.value(RecordKey::Name).toString()));
        const QString filters = QStringLiteral("CSV File(*.csv);;TXT File(*.txt);;JCAMP-DX(*.dx *.jdx);;SPC(*.spc)");
        QString chosen;
        path = prompter->getSaveFileNameAndFilter(this, QString(), start, filters, &chosen);
        if (path.isEmpty())
            return QString();
        // A name typed without an ending gets the chosen type's.
        path = SaveFileEnding::withEnding(path, chosen, filters);
        // Only a path picked here is remembered; a path preset by exportBatch skips this, as the
        // batch has already stored its folder.
        settings->setLastExportPath(path);
    }
    // The header and the unmeasured marks both need the number of a real list, so -1 must be
    // resolved before either is made.
    const int kind = store()->resolveKind(dataKind);
    const SpectrumFileHeader header = headerOf(record, host, kind);
    // A value the measurement could not take is no number to write: it is left out below, and
    // the operator told which.
    y = RecordQuantity::markedValues(y, RecordQuantity::unmeasuredOf(record, kind));
    // Clipping comes before the search for bad points, so those outside the clip are not reported,
    // and the reported numbers count within the clipped list. If the clip drops the first ten
    // points, the one at position 12 moves to position 2 and is named as point 3.
    applyClip(host, x, y);

    // The ending of the path alone decides the format, whether the path was picked or preset. The
    // test stands before any writing, so an unknown ending leaves the disk untouched.
    if (SpectrumFiles::formatForPath(path) == SpectrumFiles::Format::Unknown) {
        // Nothing is written: the box says why.
        prompter->warning(this, tr("警告"),
                          tr("未知的文件类型") + "\n"
                              + tr("“%1”的结尾不是 .csv、.txt、.dx、.jdx 或 .spc，文件未保存。")
                                    .arg(QFileInfo(path).fileName()));
        return QString();
    }
    // Every format carries each point's own x, so a point that is not a finite number is left
    // out rather than written as a word that no reader, ours included, takes for a number.
    const QVector<int> bad = SpectrumFiles::nonFinitePoints(x, y);
    // The sentence is built while the bad positions still fit the lists; after the next statement
    // they would point at other values or past the end.
    const QString leftOut = bad.isEmpty() ? QString() : leftOutText(bad, x, y);
    SpectrumFiles::leaveOutPoints(x, y, bad);
    // An empty x together with bad points means that every remaining point was dropped. Lists
    // emptied by the clip alone have no bad points and pass on to the writer.
    if (!bad.isEmpty() && x.isEmpty()) {
        prompter->warning(this, tr("保存失败"),
                          tr("文件未能保存：%1\n%2").arg(QDir::toNativeSeparators(path), tr("没有一个点的值是有限数。")));
        return QString();
    }
    QString error;
    if (!SpectrumFiles::writeSpectrum(path, x, y, header, &error)) {
        prompter->warning(this, tr("保存失败"), tr("文件未能保存：%1\n%2").arg(QDir::toNativeSeparators(path), error));
        return QString();
    }
    // The notice waits for a successful write, because it names the saved file along with the
    // points it lacks.
    if (!leftOut.isEmpty())
        prompter->information(this, tr("通知"), QDir::toNativeSeparators(path) + "\n" + leftOut);
    // Callers use the path as the sign of success: exportBatch counts it and exportSpectra stores
    // it in the new record.
    return path;
}

// Writes a mapping group as one file and returns true only once it is on disk. The record supplies
// the path and the base of the header; the points come from the records of the item's member
// children, found by id.
bool DataSourcePanel::saveMicFile(SpectrumRecord record, QTreeWidgetItem *item)
{
    Prompter *prompter = Prompter::instance();
    QString path = exportFilePath(record);
    if (path.isEmpty()) {
        ConfigManager *settings = ConfigManager::getInstance();
        path = prompter->getSaveFileName(this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                         tr("MIC File(*.mic);;"));
        if (path.isEmpty())
            return false;
        path = SaveFileEnding::withEnding(path, QStringLiteral("(*.mic)"));
        settings->setLastExportPath(path);
    }
    // exportCurrent passes null and relies on the tree's current item, while exportBatch names the
    // item because it walks through the ticked ones.
    if (!item)
        item = treeWidget->currentItem();
    if (!isGroupItem(item))
        return false;

    DataSource *records = store();
    const QList<QVector<double>> xs = records->getXAxisList(DisplayedKind);
    const QList<QVector<double>> &ys = records->getYDataList(DisplayedKind);
    QList<GroupFileMember> members;
    // One line for each member that lost points, shown together after the write instead of in a
    // box per member.
    QStringList leftOut;
    for (int c = FirstMemberChild; c < item->childCount(); ++c) {
        const int i = records->indexOfId(idOf(item->child(c)));
        // A child whose record is no longer stored, or has no entry in the lists, is passed over;
        // the rest of the group is still written.
        if (i < 0 || i >= records->count() || i >= xs.size() || i >= ys.size())
            continue;
        // A member whose lists do not pair has no points to write.
        if (xs[i].size() != ys[i].size())
            continue;
        const SpectrumRecord &member = records->recordAt(i);
        // These are copies, because leaveOutPoints shortens them in place and the displayed lists
        // must keep their points.
        QVector<double> x = xs[i];
        QVector<double> y = ys[i];
        const QVector<int> bad = SpectrumFiles::nonFinitePoints(x, y);
        if (!bad.isEmpty()) {
            leftOut << member.value(RecordKey::Name).toString() + QStringLiteral(" (") + member.value(RecordKey::IndexX).toString()
                           + QStringLiteral(", ") + member.value(RecordKey::IndexY).toString() + QStringLiteral(")：")
                           + leftOutText(bad, x, y);
            SpectrumFiles::leaveOutPoints(x, y, bad);
        }
        // A member that lost all its points is still handed to groupText, with its two indexes and
        // empty lists.
        members.append({member.value(RecordKey::IndexX).toString(), member.value(RecordKey::IndexY).toString(), x, y});
    }
    // The header gives the laser values; its "##Y_AXIS:" says what the members' lists hold, as
    // the first member present says it.
    const int kind = records->resolveKind(DisplayedKind);
    // The unit set here is provisional: the loop below replaces it with that of the first member
    // found in the store, and it stays only if no member is found.
    SpectrumFileHeader header = headerOf(record, host, kind);
    for (int c = FirstMemberChild; c < item->childCount(); ++c) {
        const int i = records->indexOfId(idOf(item->child(c)));
        if (i < 0 || i >= records->count())
            continue;
        const ListQuantity quantity = quantityOf(records->recordAt(i), kind, host);
        header.yUnit = quantity.unit;
        header.yUnitWord = quantity.word;
        // One member speaks for the whole file, since the header has room for a single unit.
        break;
    }
    QString error;
    if (!SpectrumFiles::writeBytes(path, SpectrumFiles::groupText(path, header, members), &error)) {
        prompter->warning(this, tr("保存失败"), tr("文件未能保存：%1\n%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    if (!leftOut.isEmpty())
        prompter->information(this, tr("通知"), QDir::toNativeSeparators(path) + "\n" + leftOut.join("\n"));
    return true;
}

// Maps the text of the triggering entry to a file ending. The texts must equal those createActions
// gives the batch menus; they are untranslated there, so the comparison holds in every interface
// language. A new type needs an entry in both places.
QString DataSourcePanel::fileSuffixForType(QObject *sender) const
{
    const auto *action = qobject_cast<const QAction *>(sender);
    // The cast also gives null for a null sender, as when a slot is called directly and not
    // through a signal; exportBatch then reports an unknown type.
    if (!action)
        return QString();
    const QString text = action->text();
    if (text == QLatin1String("CSV"))
        return QStringLiteral(".csv");
    if (text == QLatin1String("TXT"))
        return QStringLiteral(".txt");
    if (text == QLatin1String("JCAMP-DX"))
        return QStringLiteral(".jdx");
    if (text == QLatin1String("SPC"))
        return QStringLiteral(".spc");
    return QString();
}

// ---- groups ----------------------------------------------------------------------------------

int DataSourcePanel::groupRecordIndex(QTreeWidgetItem *item) const
{
    // A group may have no record of its own, so the first member found in the store stands in for
    // it. The result is -1 only when neither exists.
    DataSource *records = store();
    const int own = records->indexOfId(idOf(item));
    if (own >= 0)
        return own;
    for (int c = FirstMemberChild; c < item->childCount(); ++c) {
        const int i = records->indexOfId(idOf(item->child(c)));
        if (i >= 0)
            return i;
    }
    return -1;
}

// One member with paired lists is enough for a group to count as having data. The two kinds are
// separate because exportBatch may take x from another kind than y.
bool DataSourcePanel::groupHasData(QTreeWidgetItem *item, int xKind, int yKind) const
{
    DataSource *records = store();
    const QList<QVector<double>> xs = records->getXAxisList(xKind);
    const QList<QVector<double>> &ys = records->getYDataList(yKind);
    for (int c = FirstMemberChild; c < item->childCount(); ++c) {
        const int i = records->indexOfId(idOf(item->child(c)));
        if (i >= 0 && i < xs.size() && i < ys.size() && pairs(xs[i], ys[i]))
            return true;
    }
    return false;
}

// ---- exports of the current record -------------------------------------------------------------

void DataSourcePanel::exportCurrent(int xKind, int yKind, bool groupAsFile, bool unitGrid)
{
    // Common path of the four single exports. A group item becomes a group file only when
    // groupAsFile is set; otherwise the item is treated as a single record and needs one of its
    // own.
    Prompter *prompter = Prompter::instance();
    DataSource *records = store();
    QTreeWidgetItem *item = currentTopLevelItem();
    if (groupAsFile && isGroupItem(item)) {
        // This record only heads the file and may be a member's; the points are gathered in
        // saveMicFile.
        const int speaker = groupRecordIndex(item);
        if (speaker < 0 || !groupHasData(item, xKind, yKind)) {
            prompter->information(this, tr("错误"), tr("当前选中的光谱没有任何数据"));
            return;
        }
        saveMicFile(records->recordAt(speaker), nullptr);
        return;
    }
    const int index = item ? records->indexOfId(idOf(item)) : -1;
    if (index < 0) {
        prompter->information(this, tr("保存失败"), tr("当前没有选中的光谱数据或者当前视图没有任何数据"));
        return;
    }
    const QList<QVector<double>> xs = records->getXAxisList(xKind);
    const QList<QVector<double>> &ys = records->getYDataList(yKind);
    // The position is valid among the records, but the lists of a kind are checked for their own
    // length before they are indexed.
    if (index >= xs.size() || index >= ys.size() || !pairs(xs[index], ys[index])) {
        prompter->information(this, tr("错误"), tr("当前选中的光谱没有任何数据"));
        return;
    }
    QVector<double> x = xs[index];
    QVector<double> y = ys[index];
    // The interpolation needs the old x beside the old y, so x may take the grid only after y has
    // been computed.
    if (unitGrid) {
        const QVector<double> grid = unitStepGrid(x);
        y = interpolateLinear(x, y, grid);
        x = grid;
    }
    // The kind of the y list goes along, so the header names the list that was exported and not
    // the one on display.
    saveSpectrumFile(x, y, records->recordAt(index), yKind);
}

void DataSourcePanel::exportOrgSpectrum()
{
    exportCurrent(RawKind, RawKind, false, false);
}

void DataSourcePanel::exportOrgReduceSpectrum()
{
    exportCurrent(DarkSubtractedKind, DarkSubtractedKind, false, false);
}

void DataSourcePanel::exportCurSpectrum()
{
    // Of the four single exports this is the one that writes a selected group as a group file.
    exportCurrent(ProcessedKind, ProcessedKind, true, false);
}

void DataSourcePanel::export1nmAct()
{
    // Here a group item is not written as a group file: the grid is laid over the x of one record.
    exportCurrent(ProcessedKind, ProcessedKind, false, true);
}

// ---- batch exports -----------------------------------------------------------------------------

void DataSourcePanel::exportBatch(QObject *action, int yKind, const QString &word)
{
    // Exports each ticked item that has data into one folder, which is asked for once. Items
    // without a record or without paired lists are skipped silently, and the closing notice gives
    // the number of files written.
    Prompter *prompter = Prompter::instance();
    const QString suffix = fileSuffixForType(action);
    if (suffix.isEmpty()) {
        prompter->warning(this, tr("警告"), tr("未知的文件类型"));
        return;
    }
    if (treeWidget->topLevelItemCount() == 0) {
        prompter->information(this, tr("通知"), tr("请勾选需要保存的数据。"));
        return;
    }
    ConfigManager *settings = ConfigManager::getInstance();
    DataSource *records = store();
    // Processed values use the processed x. For the other kinds the axis setting decides, not
    // yKind: at type 1 x comes from the raw lists, at any other type from the dark-subtracted
    // ones. A raw export at type 2 thus pairs x of kind 2 with y of kind 1.
    const int xKind = yKind == ProcessedKind ? ProcessedKind : (settings->getXAxisType() == 1 ? RawKind : DarkSubtractedKind);
    const QList<QVector<double>> xs = records->getXAxisList(xKind);
    const QList<QVector<double>> ys = records->getYDataList(yKind);

    // Record positions by id, looked up once: a search through the records for every
    // ticked item made large batches quadratic. The first record of an id wins, as in indexOfId.
    QHash<QUuid, int> positions;
    positions.reserve(records->count());
    for (int i = 0; i < records->count(); ++i) {
        const QUuid id = records->recordAt(i).value(RecordKey::Id).toUuid();
        if (!positions.contains(id))
            positions.insert(id, i);
    }

    // An empty folder means that the operator has not been asked yet; the dialog opens at the
    // first item that can be exported, so a batch with nothing to write never asks.
    QString folder;
    int count = 0;
    for (int t = 0; t < treeWidget->topLevelItemCount(); ++t) {
        QTreeWidgetItem *item = treeWidget->topLevelItem(t);
        // Only a fully unticked item is passed over; a partially ticked one counts as ticked.
        if (item->checkState(0) == Qt::Unchecked)
            continue;
        const bool group = isGroupItem(item);
        // A group goes through groupRecordIndex because it may have to borrow a member's record,
        // which the table of ids cannot tell; a single item with an unknown id gets -1.
        const int index = group ? groupRecordIndex(item) : positions.value(idOf(item), -1);
        if (index < 0)
            continue;
        // This must stay ahead of the folder dialog, or the operator would be asked for a folder
        // on behalf of an item without data.
        if (group ? !groupHasData(item, xKind, yKind)
                  : (index >= xs.size() || index >= ys.size() || !pairs(xs[index], ys[index])))
            continue;
        if (folder.isEmpty()) {
            folder = prompter->getExistingDirectory(this, tr("选择保存的路径"),
                                                      FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport));
            // A cancel ends the whole batch. Nothing has been written by then, since the dialog
            // comes before the first file.
            if (folder.isEmpty()) {
                prompter->information(this, tr("通知"), tr("取消保存"));
                return;
            }
            settings->setLastExportPath(folder);
        }
        // Record names come from imports and the network library: as one plain file name
        // they cannot leave the chosen folder.
        const QString name = sanitizeFileName(item->text(0)) + word + (group ? QStringLiteral(".mic") : suffix);
        // The parent of the finished path must be the chosen folder itself. A name that still held
        // a separator, such as sub/a.csv, would have folder/sub as its parent, and the item would
        // be skipped.
        const QDir dir(folder);
        const QString path = dir.filePath(name);
        if (QFileInfo(path).absolutePath() != dir.absolutePath())
            continue;
        // The path is set on a copy: it makes the writers skip their dialog, while the stored
        // record keeps no trace of this export.
        SpectrumRecord copy = records->recordAt(index);
        copy[RecordKey::ExportFilePath] = path;
        const bool written = group ? saveMicFile(copy, item) : !saveSpectrumFile(xs[index], ys[index], copy, yKind).isEmpty();
        if (written)
            ++count;
    }
    if (count > 0)
        prompter->information(this, tr("通知"), tr("导出完成,共%1个文件").arg(count));
    else
        prompter->information(this, tr("通知"), tr("请勾选需要保存的数据。"));
}

void DataSourcePanel::exportBatchOriginalSpectrum()
{
    // sender() is valid only while the slot runs for a signal, so it is read here and handed on.
    // The word follows the item's name: an item named sample exported as CSV becomes
    // sample_org.csv.
    exportBatch(sender(), RawKind, QStringLiteral("_org"));
}

void DataSourcePanel::exportBatchOffDarkSpectrum()
{
    exportBatch(sender(), DarkSubtractedKind, QStringLiteral("_OffDark"));
}

void DataSourcePanel::exportBatchProcessedSpectrum()
{
    exportBatch(sender(), ProcessedKind, QStringLiteral("_processed"));
}

// ---- quick save and save with resampling -------------------------------------------------------

void DataSourcePanel::quickSaveLastAcquisition()
{
    Prompter *prompter = Prompter::instance();
    ConfigManager *settings = ConfigManager::getInstance();
    // Saves the last acquisition without a file dialog and adds it to the list as a record of its
    // own. A folder is asked for only if none is set or the set one no longer exists.
    QString folder = settings->getFastSavePath();
    if (folder.isEmpty() || !QFileInfo::exists(folder)) {
        if (dirSelectFun().isEmpty()) {
            prompter->information(this, tr("通知"), tr("取消保存"));
            return;
        }
        // The folder is read back from the settings, so this relies on dirSelectFun having stored
        // the choice there.
        folder = settings->getFastSavePath();
    }
    DataSource *records = store();
    if (records->lastAcquisitionArrays().wavelengths.isEmpty()) {
        prompter->information(this, tr("保存失败"), tr("末次采集，没有任何数据。"));
        return;
    }
    const QList<QVector<double>> xs = records->getXAxisList(DisplayedKind);
    const QList<QVector<double>> &ys = records->getYDataList(DisplayedKind);
    // Position 0 is the live record, whose displayed lists are what gets written.
    if (xs.isEmpty() || ys.isEmpty() || !pairs(xs[0], ys[0])) {
        prompter->information(this, tr("错误"), tr("末次采集，没有任何数据"));
        return;
    }
    QVector<double> x = xs[0];
    QVector<double> y = ys[0];
    // As in saveSpectrumFile, the clip comes first, then the search, the sentence and the removal,
    // so that positions and lists agree at each step.
    applyClip(host, x, y);
    const QVector<int> bad = SpectrumFiles::nonFinitePoints(x, y);
    const QString leftOut = bad.isEmpty() ? QString() : leftOutText(bad, x, y);
    SpectrumFiles::leaveOutPoints(x, y, bad);
    if (!bad.isEmpty() && x.isEmpty()) {
        prompter->information(this, tr("错误"), tr("快速保存失败") + "\n" + tr("没有一个点的值是有限数。"));
        return;
    }
    // Only the unit and its word are used from this header; axis type and language go to csvText
    // directly.
    const SpectrumFileHeader header = headerOf(records->recordAt(0), host, records->resolveKind(DisplayedKind));
    const QByteArray text = SpectrumFiles::csvText(x, y, settings->getXAxisType(), Translation::interfaceLanguage(),
                                                   header.yUnit, header.yUnitWord);

    // The name holds date, minute and counter. At 14:07 with the counter at 7 it ends in 1407-007;
    // from 1000 on the counter takes six digits, as in 001000.
    QString name = "fast-" + QDateTime::currentDateTime().toString("yyMMdd-hhmm-") +
                   QString::asprintf(quickSaveCounter < 1000 ? "%03d" : "%06d", quickSaveCounter);
    // The counter moves on before the write, so a failed save uses up its number too.
    ++quickSaveCounter;
    QString path = folder + "/" + name + ".csv";
    // An existing file is not overwritten: "(1)" goes in before the last dot until the path is
    // free, so a second clash gives "(1)(1)". The name grows in step, which keeps the record named
    // like its file.
    while (QFileInfo::exists(path)) {
        const int dot = path.lastIndexOf('.');
        if (dot < 0)
            break;
        path.insert(dot, "(1)");
        name += "(1)";
    }
    // A failed write returns before the store is touched, so no record refers to a file that was
    // not saved.
    if (!SpectrumFiles::writeBytes(path, text)) {
        prompter->information(this, tr("错误"), tr("快速保存失败"));
        return;
    }
    if (!leftOut.isEmpty())
        prompter->information(this, tr("通知"), QDir::toNativeSeparators(path) + "\n" + leftOut);
    SpectrumRecord record = records->lastAcquisitionRecord();
    record[RecordKey::Name] = name;
    // A new id is essential: items find their records by id, and with the old one the new item
    // could lead to another record.
    record[RecordKey::Id] = QUuid::createUuid();
    record[RecordKey::PlotColor] = settings->nextPlotColor(-1);
    record[RecordKey::SavedFileName] = path;
    // The store receives the full arrays of the acquisition; the clip and the dropped points
    // affect only the file. The record is appended before its item is added, so the item's id can
    // already be found.
    records->append(records->lastAcquisitionArrays(), record);
    addSpectrumItem(record, false);
}

// Saves the selected record as displayed, on a 1 nm grid if so chosen, and then adds a copy of the
// record tied to the new file. It returns true only when both are done.
bool DataSourcePanel::exportSpectra()
{
    Prompter *prompter = Prompter::instance();
    DataSource *records = store();
    const int index = getCurrentIndex();
    const QList<QVector<double>> xs = records->getXAxisList(DisplayedKind);
    const QList<QVector<double>> ys = records->getYDataList(DisplayedKind);
    if (index < 0 || index >= xs.size() || index >= ys.size()) {
        prompter->information(this, tr("提示"), tr("请在记录栏选择要导出的数据"));
        return false;
    }
    QVector<double> x = xs[index];
    QVector<double> y = ys[index];
    if (!pairs(x, y)) {
        prompter->information(this, tr("提示"), tr("数据为空请重新选择"));
        return false;
    }
    // The order of the sentences is fixed by the axis type, which serves as the index: type 0 is
    // pixel, 1 wavelength, 2 Raman, 3 wavenumber.
    static const char *const questions[] = {
        QT_TR_NOOP("当前坐标轴是【像素】，您将导出【像素】信息，确认继续导出？"),
        QT_TR_NOOP("当前坐标轴是【波长】，您将导出【波长】信息，确认继续导出？"),
        QT_TR_NOOP("当前坐标轴是【拉曼】，您将导出【拉曼】信息，确认继续导出？"),
        QT_TR_NOOP("当前坐标轴是【波数】，您将导出【波数】信息，确认继续导出？"),
    };
    const int axisType = ConfigManager::getInstance()->getXAxisType();
    // The range test guards the array index. An axis type outside 0 to 3 gets no question and is
    // exported without interpolation.
    if (axisType >= 0 && axisType <= 3) {
        const int answer = prompter->choose(this, tr("选择"), tr(questions[axisType]),
                                            {tr("导出 不插值数据"), tr("导出 1nm插值后数据"), tr("取消")}, 0, -1);
        if (answer == 2)
            return false;
        // Answers count the buttons from 0, so 1 is the second button, the 1 nm grid. As in
        // exportCurrent, y is computed while x still holds the old points.
        if (answer == 1) {
            const QVector<double> grid = unitStepGrid(x);
            y = interpolateLinear(x, y, grid);
            x = grid;
        }
    }
    const QString path = saveSpectrumFile(x, y, records->recordAt(index), DisplayedKind);
    // A cancel and a failed write look alike here; saveSpectrumFile has already shown its own
    // message for a failure, and no record is added.
    if (path.isEmpty())
        return false;
    SpectrumRecord record = records->recordAt(index);
    // The new record is named after its file, ending included: folder/a.csv gives a.csv. Without a
    // slash the search gives -1 and the whole path is taken.
    record[RecordKey::Name] = path.mid(path.lastIndexOf('/') + 1);
    record[RecordKey::SavedFileName] = path;
    record[RecordKey::Id] = QUuid::createUuid();
    // The arrays are those of the source record as stored, so points made for the 1 nm grid exist
    // only in the file.
    records->append(records->arraysAt(index), record);
    addSpectrumItem(record, false);
    return true;
}
