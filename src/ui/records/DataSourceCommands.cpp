// The record page's commands and its context menu: rename a record with its file, curve colour,
// removal from the list, copy as text, the library hand-over and the Raman ambient background.
// Every command finds its record by the id its item holds, never by the item's position: a
// mapping group item without a record of its own stands among the items.

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"

#include "app/ConfigManager.h"
#include "app/FileUtilities.h"
#include "ui/widgets/Prompter.h"
#include "ui/records/RecordPageHost.h"
#include "app/SafeNames.h"
#include "ui/plots/SpectrumPlotter.h"
#include "records/SpectrumText.h"
#include "app/WorkbenchCodes.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSet>
#include <QTreeWidget>

namespace {

using RecordTree::FirstMemberChild;
using RecordTree::idOf;
using RecordTree::isGroupItem;
// How long the record page's notices stay.
constexpr int NoticeMs = 500;

// The three export texts that follow the running mode: dark-subtracted, processed, 1 nm grid.
struct ExportTexts
{
    const char *darkSubtracted;
    const char *processed;
    const char *unitGrid;
};

ExportTexts exportTextsForMode(int mode)
{
    switch (mode) {
    case RUNNING_MODE_TRANSMISSION:
        return {QT_TRANSLATE_NOOP("DataSourcePanel", "导出不插值透射率"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出插值后透射率"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出1nm间隔插值后透射率")};
    case RUNNING_MODE_REFLECTION:
        return {QT_TRANSLATE_NOOP("DataSourcePanel", "导出反射率"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出插值后反射率"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出1nm间隔插值后反透射率")};
    case RUNNING_MODE_RADIOMETRY:
        return {QT_TRANSLATE_NOOP("DataSourcePanel", "导出辐照度"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出插值后辐照度"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出1nm间隔插值后辐照度")};
    case RUNNING_MODE_CONCENTRATION:
        return {QT_TRANSLATE_NOOP("DataSourcePanel", "导出不插值吸光度"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出插值后吸光度"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出1nm间隔插值后吸光度")};
    default:
        return {QT_TRANSLATE_NOOP("DataSourcePanel", "导出扣背景不进行插值且处理后数据"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出扣背景插值且处理后数据"),
                QT_TRANSLATE_NOOP("DataSourcePanel", "导出1nm间隔插值后透射率")};
    }
}

// A stored spectrum as numbers: the vector itself, or a list whose every element is a number;
// empty for anything else.
QVector<double> doubleVectorOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QVector<double>>())
        return value.value<QVector<double>>();
    if (value.userType() == qMetaTypeId<QList<double>>())
        return value.value<QList<double>>().toVector();
    if (value.userType() != QMetaType::QVariantList && value.userType() != QMetaType::QStringList)
        return {};
    const QVariantList list = value.toList();
    QVector<double> out;
    out.reserve(list.size());
    for (const QVariant &element : list) {
        bool ok = false;
        const double v = element.toDouble(&ok);
        if (!ok)
            return {};
        out.append(v);
    }
    return out;
}

} // namespace

// ---- actions and menu --------------------------------------------------------------------------

void DataSourcePanel::createActions()
{
    auto makeAction = [this](const QString &text) { return new QAction(QIcon(), text, this); };
    renameAct = makeAction(tr("修改谱图名称"));
    modifyColorAct = makeAction(tr("修改曲线颜色"));
    viewAllAct = makeAction(tr("全选所有谱图"));
    viewNoneAct = makeAction(tr("不选所有谱图"));
    saveAmbientBackgroundAct = makeAction(tr("保存光谱为环境背景"));
    clearAmbientBackgroundAct = makeAction(tr("清除环境背景"));
    addToDatabaseAct = makeAction(tr("加入数据库"));
    librarySearchAct = makeAction(tr("检测识别"));
    deleteCurAct = makeAction(tr("移除当前数据(不删除磁盘上的数据)"));
    exportOrgAct = makeAction(tr("导出不插值的原始数据"));
    exportOrgReduceAct = makeAction(tr("导出扣背景后数据"));
    exportCurAct = makeAction(tr("导出扣背景插值且处理后数据"));
    export1nmAction = makeAction(tr("导出1间隔插值后原始数据"));
    preHandlingAllAct = makeAction(tr("批量使用数据处理算法"));
    preHandlingSingleAct = makeAction(tr("仅对当前光谱使用数据处理算法"));
    deleteAllAct = makeAction(tr("清空列表"));

    connect(renameAct, &QAction::triggered, this, &DataSourcePanel::renameSpectrum);
    connect(modifyColorAct, &QAction::triggered, this, &DataSourcePanel::modifycolor);
    connect(viewAllAct, &QAction::triggered, this, &DataSourcePanel::viewAllSpectrum);
    connect(viewNoneAct, &QAction::triggered, this, &DataSourcePanel::viewNoneSpectrum);
    connect(saveAmbientBackgroundAct, &QAction::triggered, this, &DataSourcePanel::saveSpecToAmbientBackground);
    connect(clearAmbientBackgroundAct, &QAction::triggered, this, [this] { clearAmbientBackground(); });
    connect(addToDatabaseAct, &QAction::triggered, this, &DataSourcePanel::addToDatabase);
    connect(librarySearchAct, &QAction::triggered, this, &DataSourcePanel::librarySearch);
    connect(deleteCurAct, &QAction::triggered, this, &DataSourcePanel::deleteCurSpectrum);
    connect(exportOrgAct, &QAction::triggered, this, &DataSourcePanel::exportOrgSpectrum);
    connect(exportOrgReduceAct, &QAction::triggered, this, &DataSourcePanel::exportOrgReduceSpectrum);
    connect(exportCurAct, &QAction::triggered, this, &DataSourcePanel::exportCurSpectrum);
    connect(export1nmAction, &QAction::triggered, this, &DataSourcePanel::export1nmAct);
    connect(preHandlingAllAct, &QAction::triggered, this, &DataSourcePanel::preHandlingAllMenu);
    connect(preHandlingSingleAct, &QAction::triggered, this, &DataSourcePanel::preHandlingSingleMenu);
    // The menu's clear-all asks and keeps the live record: the form without arguments.
    connect(deleteAllAct, &QAction::triggered, this, qOverload<>(&DataSourcePanel::deleteAllSpectrum));

    // Each batch slot reads the text of the entry that triggered it to choose the file type.
    auto makeBatchMenu = [this](const QString &title, void (DataSourcePanel::*slot)()) {
        auto *menu = new QMenu(title, this);
        for (const char *type : {"CSV", "TXT", "JCAMP-DX", "SPC"}) {
            QAction *entry = menu->addAction(QString::fromLatin1(type));
            connect(entry, &QAction::triggered, this, slot);
        }
        return menu;
    };
    batchOriginalMenu = makeBatchMenu(tr("批量导出不插值的原始数据"), &DataSourcePanel::exportBatchOriginalSpectrum);
    batchOffDarkMenu = makeBatchMenu(tr("批量导出扣背景后数据"), &DataSourcePanel::exportBatchOffDarkSpectrum);
    batchProcessedMenu = makeBatchMenu(tr("批量导出处理后数据"), &DataSourcePanel::exportBatchProcessedSpectrum);

    contextMenu = new QMenu;
}

bool DataSourcePanel::fillContextMenu(const QPoint &pos)
{
    contextMenu->clear();
    QTreeWidgetItem *item = treeWidget->itemAt(pos);
    if (!item || item->parent())
        return false;

    const ExportTexts texts = exportTextsForMode(host->chosenRunningMode());
    exportOrgReduceAct->setText(tr(texts.darkSubtracted));
    exportCurAct->setText(tr(texts.processed));
    export1nmAction->setText(tr(texts.unitGrid));

    contextMenu->addAction(addToDatabaseAct);
    contextMenu->addAction(librarySearchAct);
    contextMenu->addSeparator();
    contextMenu->addAction(preHandlingSingleAct);
    contextMenu->addAction(preHandlingAllAct);
    contextMenu->addSeparator();
    if (!isLiveItem(item)) {
        contextMenu->addAction(renameAct);
        contextMenu->addAction(modifyColorAct);
        contextMenu->addSeparator();
    }
    contextMenu->addAction(exportOrgAct);
    contextMenu->addAction(exportOrgReduceAct);
    contextMenu->addAction(exportCurAct);
    contextMenu->addAction(export1nmAction);
    contextMenu->addSeparator();
    contextMenu->addMenu(batchOriginalMenu);
    contextMenu->addMenu(batchOffDarkMenu);
    contextMenu->addMenu(batchProcessedMenu);
    contextMenu->addSeparator();
    contextMenu->addAction(deleteCurAct);
    contextMenu->addAction(deleteAllAct);
    contextMenu->addSeparator();
    contextMenu->addAction(viewAllAct);
    contextMenu->addAction(viewNoneAct);
    contextMenu->addSeparator();
    contextMenu->addAction(saveAmbientBackgroundAct);
    contextMenu->addAction(clearAmbientBackgroundAct);
    return true;
}

void DataSourcePanel::showContextmenu(QPoint pos)
{
    if (fillContextMenu(pos))
        Prompter::instance()->execMenu(contextMenu, QCursor::pos());
}

// ---- finding records ---------------------------------------------------------------------------

int DataSourcePanel::recordIndexOfId(const QTreeWidgetItem *item) const
{
    const QUuid id = idOf(item);
    return id.isNull() ? -1 : store()->indexOfId(id);
}

bool DataSourcePanel::isLiveItem(const QTreeWidgetItem *item) const
{
    const QUuid id = idOf(item);
    return !id.isNull() && id == host->liveRecordId();
}

// ---- rename ------------------------------------------------------------------------------------

void DataSourcePanel::renameSpectrum()
{
    QTreeWidgetItem *item = currentTopLevelItem();
    if (!item)
        return;
    Prompter *prompter = Prompter::instance();
    if (isLiveItem(item)) {
        prompter->information(this, tr("问题"), tr("置顶条目，不能修改"));
        return;
    }
    // Only a record saved to a file can be renamed with it: nothing to ask otherwise.
    const int i = recordIndexOfId(item);
    if (i < 0)
        return;
    const QString path = store()->recordAt(i).value(RecordKey::SavedFileName).toString();
    // Older records and peers may hold either separator.
    int d = path.lastIndexOf(QLatin1Char('/'));
    if (d < 0)
        d = path.lastIndexOf(QLatin1Char('\\'));
    if (d < 0)
        return;

    QString name;
    for (;;) {
        bool ok = false;
        name = prompter->getText(nullptr, tr("更改名称"), tr("输入新名称："), item->text(0), &ok);
        if (!ok)
            return;
        // Besides the characters no file name may hold, nothing the safe-name rule would change
        // (control characters, a name of dots) passes: the new name stays in the file's folder.
        if (isValidFileName(name) && sanitizeFileName(name) == name)
            break;
        prompter->information(this, tr("问题"), tr("名称不合法"));
    }
    if (name.contains(QLatin1String(".csv")))
        name.truncate(name.lastIndexOf(QLatin1Char('.')));

    // The extension comes from the file name, never from a dot in a folder name.
    const QString folder = path.left(d + 1);
    const QString oldFileName = path.mid(d + 1);
    const int dot = oldFileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? oldFileName.mid(dot) : QStringLiteral(".csv");
    QString newPath = folder + name + extension;
    while (QFileInfo::exists(newPath)) {
        newPath.insert(newPath.lastIndexOf(QLatin1Char('.')), QLatin1String("(1)"));
        name += QLatin1String("(1)");
    }

    // Only the record's own regular file is renamed, and only within its folder.
    const QFileInfo source(path);
    const bool sameFolder = QFileInfo(newPath).absolutePath() == source.absolutePath();
    if (!sameFolder || !source.isFile() || !QFile::rename(path, newPath)) {
        prompter->warning(this, tr("警告"), tr("修改名称失败!"));
        return;
    }
    QList<SpectrumRecord> edited = store()->recordList();
    edited[i][RecordKey::Name] = name;
    edited[i][RecordKey::SavedFileName] = newPath;
    item->setText(0, name);
    // The record's curve takes the name from the store's change signal.
    store()->setRecords(edited);
}

// ---- colour ------------------------------------------------------------------------------------

void DataSourcePanel::modifycolor()
{
    QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return;
    const QColor old = item->background(1).color();
    const QColor colour = Prompter::instance()->getColor(this, old, tr("选择颜色"));
    if (!colour.isValid() || colour == old)
        return;
    item->setBackground(1, QBrush(colour));
    const int i = recordIndexOfId(item);
    // The first record (the live acquisition) keeps the colour the window gave it.
    if (i <= 0) {
        host->showNotice(tr("颜色修改失败"), NoticeMs);
        return;
    }
    // The store announces the change, and the spectrum plotter gives the record's curve the colour.
    QList<SpectrumRecord> edited = store()->recordList();
    edited[i][RecordKey::PlotColor] = colour;
    store()->setRecords(edited);
    item->setData(0, RecordItemRole::PlotColor, colour);
    host->showNotice(tr("颜色已修改"), NoticeMs);
}

// ---- removal -----------------------------------------------------------------------------------

bool DataSourcePanel::confirmRemoval()
{
    return Prompter::instance()->question(nullptr, tr("移除数据"),
                                          tr("是否确认移除当前数据。移除操作并不会删除硬盘中的文件"),
                                          QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

bool DataSourcePanel::removeItemRecords(QTreeWidgetItem *item)
{
    DataSource *records = store();
    QList<QUuid> ids{idOf(item)};
    if (isGroupItem(item)) {
        // The group's points: its member items, and the records that carry its id as group
        // (the points the drawing shows for it).
        for (int c = FirstMemberChild; c < item->childCount(); ++c)
            ids.append(idOf(item->child(c)));
        if (!idOf(item).isNull())
            ids += records->getGroupMemberIds(idOf(item), QString(), QString());
    }
    bool removed = false;
    QSet<QUuid> seen;
    for (const QUuid &id : ids) {
        if (id.isNull() || seen.contains(id))
            continue;
        seen.insert(id);
        const int i = records->indexOfId(id);
        if (i >= 0 && i < records->count()) {
            records->removeAt(i);
            removed = true;
        }
    }
    return removed;
}

void DataSourcePanel::deleteCurSpectrum()
{
    QTreeWidgetItem *item = currentTopLevelItem();
    if (!item)
        return;
    if (isLiveItem(item)) {
        Prompter::instance()->information(this, tr("问题"), tr("置顶条目，不能删除"));
        return;
    }
    if (!confirmRemoval())
        return;
    const bool group = isGroupItem(item);
    const bool removed = removeItemRecords(item);
    // A group goes with its members; an item of a single record goes even when its record is
    // no longer stored.
    if (group && !removed)
        return;
    delete treeWidget->takeTopLevelItem(treeWidget->indexOfTopLevelItem(item));
}

void DataSourcePanel::deleteAllSpectrum(bool removeAll, bool ask)
{
    if (ask && !confirmRemoval())
        return;
    qDebug("all item count:%d", treeWidget->topLevelItemCount());
    for (int t = treeWidget->topLevelItemCount() - 1; t >= 0; --t) {
        QTreeWidgetItem *item = treeWidget->topLevelItem(t);
        if (!removeAll && isLiveItem(item))
            continue;
        removeItemRecords(item);
        delete treeWidget->takeTopLevelItem(t);
    }
    // The remaining curves come back with the next redraw.
    host->spectrumPlotter().clearPlot();
}

void DataSourcePanel::deleteAllSpectrum(bool removeAll)
{
    deleteAllSpectrum(removeAll, true);
}

void DataSourcePanel::deleteAllSpectrum()
{
    deleteAllSpectrum(false, true);
}

// ---- copy and library --------------------------------------------------------------------------

bool DataSourcePanel::copyCurSpectrum()
{
    const int i = getCurrentIndex();
    if (i < 0) {
        Prompter::instance()->information(this, tr("导出失败"), tr("当前没有选中的光谱数据"));
        return false;
    }
    DataSource *records = store();
    const QList<QVector<double>> xs = records->getXAxisList(-1);
    const QList<QVector<double>> &ys = records->getYDataList(-1);
    const QVector<double> x = i < xs.size() ? xs[i] : QVector<double>();
    const QVector<double> y = i < ys.size() ? ys[i] : QVector<double>();
    const int mode = host->currentRunningMode();
    const bool percentModes = mode == RUNNING_MODE_TRANSMISSION || mode == RUNNING_MODE_ABSORBANCE
                              || mode == RUNNING_MODE_CONCENTRATION;
    const bool asAbsorbance = percentModes && host->absorbanceDisplayed();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QString text = spectrumText(x, y, asAbsorbance);
    clipboard->setText(text);
    // The clipboard belongs to the desktop: only what reads back counts as copied.
    return clipboard->text() == text;
}

void DataSourcePanel::addToDatabase()
{
    if (!currentTopLevelItem()) {
        Prompter::instance()->information(this, tr("导出失败"), tr("当前没有选中的光谱数据"));
        return;
    }
    host->addToDatabase();
}

void DataSourcePanel::librarySearch()
{
    if (!currentTopLevelItem()) {
        Prompter::instance()->information(this, tr("导出失败"), tr("当前没有选中的光谱数据"));
        return;
    }
    host->librarySearch();
}

// ---- ambient background ------------------------------------------------------------------------

void DataSourcePanel::saveSpecToAmbientBackground()
{
    QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return;
    const int i = recordIndexOfId(item);
    if (i < 0) {
        host->showNotice(tr("保存失败"), NoticeMs);
        return;
    }
    const SpectrumRecord &record = store()->recordAt(i);
    if (!record.contains(RecordKey::OffDark))
        return;
    const QVector<double> values = doubleVectorOf(record.value(RecordKey::OffDark));
    if (values.isEmpty()) {
        host->showNotice(tr("数据为空"), NoticeMs);
        return;
    }
    // Without a device panel there is nowhere to keep it.
    QVector<double> *background = host->ambientBackground();
    if (!background) {
        host->showNotice(tr("保存失败"), NoticeMs);
        return;
    }
    *background = values;
    host->showNotice(tr("保存成功"), NoticeMs);
}

void DataSourcePanel::clearAmbientBackground()
{
    if (QVector<double> *background = host->ambientBackground())
        background->resize(0);
}
