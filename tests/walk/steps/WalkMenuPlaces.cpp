// The window's commands where the operator finds them: each menu of the bar opened from its title
// and photographed, and the windows its newer entries open, each chosen from its menu once and
// read: the time-series dialogs, the plot's view range, the PLS and semi-quantitative windows,
// the quantification dialogs, the camera settings, the library's export of every spectrum and its
// record editor from the browser's context menu.
#include "../WalkDialogPrompter.h"
#include "../WalkDriver.h"
#include "../WalkLibrary.h"

#include "ui/quantitative/AreaDialog.h"
#include "library/DbManager.h"
#include "ui/quantitative/PeakDialog.h"
#include "ui/library/ViewDatabaseWidget.h"

#include <QDir>
#include <QPointer>
#include <QTableWidget>
#include "MainWindowProbe.h"
#include "ViewDatabaseWidgetProbe.h"

namespace Walk {
namespace {

// The entries of a menu as the operator reads them.
QStringList entriesOf(QMenu *menu)
{
    // Separators and hidden actions are left out, and the mnemonic marker is removed, so "&File"
    // reads "File" and compares equal to the plain text expected.
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isVisible())
            out << QString(a->text()).remove('&');
    return out;
}

// Opens the menu from the bar, photographs it and checks that it offers the entries.
void showMenu(Driver &d, QJsonObject &s, const QString &title, const QString &shot, const QStringList &wanted)
{
    QMenu *menu = d.openBarMenu(title);
    // Read once before the pictures are taken, so the check of the entries does not depend on how
    // often the popup closes.
    const QStringList entries = entriesOf(menu);
    // Events of the window (a scan's end, a status tip) may close a popup, also between its
    // reopening and the picture on a busy machine: the picture counts only when the menu was open
    // before and after it, and the menu is opened again a few times until it stays.
    QString path;
    bool shown = false;
    // Up to five attempts, ending at the first picture with the menu open on both sides of it. The
    // path is that of the last attempt.
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        // Lets events already waiting close the popup now, before its visibility is tested, and
        // not during the picture.
        QApplication::processEvents();
        if (!menu->isVisible())
            menu = d.openBarMenu(title);
        const bool openBefore = menu->isVisible();
        path = d.screenshot(shot);
        shown = openBefore && menu->isVisible();
    }
    // Hidden before either failure below can be thrown, so that no open popup is left over for the
    // next step.
    menu->hide();
    if (!shown)
        throw Failure("photographing the menu " + title, "the menu open in the picture", "closed before it");
    // Only missing entries count. A menu may offer more than the wanted ones, and the failure text
    // lists both sides for comparison.
    QStringList missing;
    for (const QString &w : wanted)
        if (!entries.contains(w))
            missing << w;
    if (!missing.isEmpty())
        throw Failure("opening the menu " + title, "the entries " + wanted.join(", "), entries.join(", "));
    s[title] = entries.join(" | ");
    s[title + " screenshot"] = path;
}

// Chooses the entry from its menu with the dialog-driving prompter, which shows the modal window
// it runs; answers the titles of the windows run.
QStringList runFromMenu(Driver &d, QAction *action, const std::function<void(QDialog *)> &drive)
{
    // Built on the prompter in use at this moment and therefore before the swap. As the swap is
    // declared later, it is destroyed first, while the prompter it refers to still exists.
    DialogDrivingPrompter prompter(d.prompter);
    prompter.drive = drive;
    PrompterSwap swap(&prompter, d.prompter);
    d.pressInMenu(action);
    // The list of titles is copied out before the local prompter goes away. Callers compare it
    // with what they expect, so an entry that runs no window shows up as an empty list.
    return prompter.dialogs;
}

// The order of the steps matters. The library step switches to the Raman mode, which the export
// step and the record editor need; the export step leaves the spectrum "walk all" behind, and the
// last step edits it, deletes it and returns to the spectrometer mode.
void walkMenuPlaces(Driver &d)
{
    MainWindow *w = d.window;

    d.step("菜单: the menus of the bar with their newer entries", [&](QJsonObject &s) {
        // The menus are checked in the spectrometer mode, so the walk changes to it first unless
        // it is already running.
        if (MainWindowProbe(w).workbenchState().runningMode() != RUNNING_MODE_SPECTROMETER)
            d.pressInMenu(d.action("normalRunningModeAct", "仅光谱仪"));
        showMenu(d, s, "文件", "menu-file", {"打印"});
        showMenu(d, s, "模式", "menu-mode", {"吸收", "微量紫外"});
        showMenu(d, s, "光谱仪设置", "menu-spectrometer", {"连续高速200帧", "一机多光谱模式"});
        showMenu(d, s, "光谱仪校准", "menu-calibration", {"使用Y轴非线性校准参数", "保存暗光谱至磁盘文件", "设置基准值"});
        showMenu(d, s, "显微镜", "menu-microscope",
                 {"开启一轴单电机平台", "开启二轴电机平台", "开启三轴显微移动平台", "电机通信端口设置", "Z轴最大位置设置",
                  "[三轴平台] Z轴自动聚焦", "[三轴平台] 复位至平台中心点", "打开摄像头", "打开摄像头大窗", "摄像头设置",
                  "标尺设置", "保存摄像头全景拼接的图像", "打开透射LED灯"});
        showMenu(d, s, "显示设置", "menu-display", {"原始谱图", "扣除背景", "处理后谱图", "三维谱图", "视图范围"});
        showMenu(d, s, "时序测量", "menu-time-series", {"幅值(Y轴) 时序采集", "最大能量对应峰位(X轴) 时序采集"});
        showMenu(d, s, "系统语言", "menu-language", {"简体中文", "繁體中文", "English"});
        showMenu(d, s, "帮助", "menu-help", {"激光器使用时间"});
        // The test functions' menu of several spectrometers holds the fifth working mode.
        QAction *tests = d.action("testFunctionsAct", "测试功能");
        d.pressInMenu(tests);
        showMenu(d, s, "多台光谱仪", "menu-multi-spectrometer", {"多台设备采集"});
        d.pressInMenu(tests);
    });

    d.step("时序测量: both time-series dialogs from the menu", [&](QJsonObject &s) {
        const struct
        {
            const char *name;
            const char *text;
        } entries[] = {{"sequenceIntensityAct", "幅值(Y轴) 时序采集"}, {"sequenceXOffsetAct", "最大能量对应峰位(X轴) 时序采集"}};
        QStringList titles;
        for (const auto &e : entries) {
            // Remembers the top-level windows visible before the entry is chosen, anew for each
            // entry, so that the dialog can be recognised as the one that was not there.
            QSet<QWidget *> before;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    before.insert(top);
            d.pressInMenu(d.action(e.name, QString::fromUtf8(e.text)));
            QWidget *shown = nullptr;
            expect(QString::fromUtf8(e.text), "a dialog of its own shown", [&] {
                // The condition also delivers its result: it stores the new dialog in shown, which
                // the lines after the wait use. Top-level windows that are not dialogs, such as
                // menus, are passed over.
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible() && !before.contains(top) && qobject_cast<QDialog *>(top))
                        shown = top;
                return shown != nullptr;
            }, [] { return QString("none"); });
            titles << shown->windowTitle();
            d.screenshot(QString("time-series-dialog-%1").arg(titles.size()));
            // Closed before the next entry, so the second picture does not have the first dialog
            // in it.
            shown->close();
        }
        s["titles"] = titles.join(" | ");
    });

    d.step("视图范围: the plot's view range from the display menu", [&](QJsonObject &s) {
        QStringList fields;
        // The fields are read inside the drive function because the dialog is there only while it
        // runs; afterwards only the collected texts and the title remain.
        const QStringList run = runFromMenu(d, d.action("plotSettingAct", "视图范围"), [&](QDialog *dialog) {
            for (auto *edit : dialog->findChildren<QLineEdit *>())
                fields << edit->text();
            d.screenshot("plot-view-range");
        });
        // Comparing the whole list demands exactly one dialog with this title, so a further
        // message window would fail it too.
        if (run != QStringList{"视图范围"})
            throw Failure("视图范围", "the dialog 视图范围 run", run.join(", "));
        s["fields"] = fields.join(" ");
    });

    d.step("摄像头设置: the camera settings from the microscope menu", [&](QJsonObject &s) {
        QStringList buttons;
        const QStringList run = runFromMenu(d, d.action("cameraSettingsAct", "摄像头设置"), [&](QDialog *dialog) {
            for (auto *b : dialog->findChildren<QPushButton *>())
                buttons << b->objectName();
            d.screenshot("camera-settings");
        });
        // The number of windows is tested first, so first() below is reached only with exactly one
        // title. The button's object name proves that the settings came up and not some other
        // dialog.
        if (run.size() != 1 || !buttons.contains("applyButton"))
            throw Failure("摄像头设置", "the camera settings with their apply button", run.join(", ") + " / " + buttons.join(" "));
        s["title"] = run.first();
    });

    d.step("数据库: the quantitative commands beside the library's", [&](QJsonObject &s) {
        d.pressInMenu(d.action("ramanRunningModeAct", "拉曼"));
        // The menu 数据库 must be visible on the bar before it can be opened from there, and the
        // panel idle so that the change of mode is over.
        expect("拉曼", "the menu 数据库 on the bar and the panel idle",
               [&] { return w->menu("databaseMenu")->menuAction()->isVisible() && d.idle(); }, [&] { return d.stateText(); });
        showMenu(d, s, "数据库", "menu-library",
                 {"检索数据库", "导出数据库", "PLS 建立定量模型", "PLS 定量分析", "POD 半定量分析", "峰位定量分析", "面积定量分析"});
        const struct
        {
            const char *name;
            const char *text;
            // A null title means that any title is accepted; the POD window is only checked for
            // being the single one run.
            const char *title;
        } modal[] = {{"plsLearnAct", "PLS 建立定量模型", "PLS建立模型"},
                     {"plsPredAct", "PLS 定量分析", "PLS定量分析"},
                     {"podPredAct", "POD 半定量分析", nullptr}};
        QJsonObject titles;
        for (const auto &m : modal) {
            const QString text = QString::fromUtf8(m.text);
            const QStringList run = runFromMenu(d, d.action(m.name, text), [&](QDialog *) { d.screenshot(m.name); });
            // The count comes first, so the title is not read from an empty list.
            if (run.size() != 1 || (m.title && run.first() != QString::fromUtf8(m.title)))
                throw Failure(text, QString("one window ") + (m.title ? m.title : "run"), run.join(", "));
            titles[text] = run.first();
        }
        // The quantification dialogs by peak position and by area, each a window of its own.
        const struct
        {
            const char *name;
            const char *text;
            const char *object;
        } own[] = {{"peakQuantAct", "峰位定量分析", "PeakDialog"}, {"areaQuantAct", "面积定量分析", "AreaDialog"}};
        for (const auto &o : own) {
            const QString text = QString::fromUtf8(o.text);
            d.pressInMenu(d.action(o.name, text));
            // A guarded pointer turns null when the dialog is deleted, so the condition can be
            // evaluated again and again without touching a dead object.
            QPointer<QDialog> dialog;
            expect(text, QString("the dialog ") + o.object + " shown", [&] {
                dialog = d.widget<QDialog>(o.object);
                return dialog && dialog->isVisible();
            }, [] { return QString("not shown"); });
            auto *table = dialog->findChild<QTableWidget *>("fileTable");
            if (!table || table->columnCount() != 3)
                throw Failure(text, "its file table of 3 columns", table ? QString::number(table->columnCount()) : "none");
            d.screenshot(o.object);
            // The text of the load button is recorded, not the window title, which also shows that
            // the button was found.
            titles[text] = dialog->findChild<QPushButton *>("loadButton")->text();
            dialog->close();
        }
        s["windows"] = titles;
    });

    d.step("导出数据库: every listed library spectrum to a folder", [&](QJsonObject &s) {
        DbManager *library = w->dbManager(2);
        ViewDatabaseWidget *page = panelsOf(w).viewDatabaseWidget;
        if (!library || library->mode() != 1 || !page)
            throw Unavailable("the running mode's library is not the local file");
        // Only the operator's own categories go out: one named so holds the spectrum.
        const QString own = QStringLiteral("用户自建");
        // The category is added only when the library lacks it, so a repeated walk does not pile
        // up categories of the same name.
        if (!library->getCategoryNames().contains(own) && !library->insertCategory(QVariantMap{{"name", own}}))
            throw Failure("adding the category " + own, "stored", library->lastErrorText());
        // Names and ids are taken as parallel lists: the position of the name gives the id at the
        // same position.
        const int category = library->getCategoryIds().value(library->getCategoryNames().indexOf(own));
        // The page has to load the categories again before the box can select one that was just
        // added.
        page->loadCategories();
        if (!library->insertSpectrum(threePointSpectrum("walk all", category)))
            throw Failure("storing a spectrum", "stored", library->lastErrorText());
        browserWidgets(page).searchEdit->setText("walk all");
        browserWidgets(page).categoryBox->setCurrentText(own);
        const QString folder = d.file("library-export");
        // Emptied and made anew, so that files of an earlier run are not counted as part of this
        // export.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // Set before the command is chosen, as the folder is asked for while the export runs.
        d.prompter->pathAnswers = QStringList{folder};
        d.pressInMenu(d.action("exportDBAct", "导出数据库"));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        // The lower bound matters: without it an empty table and an empty folder would agree, 0
        // with 0, and pass. The rows are counted after the export, against the files it wrote.
        if (browserWidgets(page).table->rowCount() < 1 || files.size() != browserWidgets(page).table->rowCount())
            throw Failure("导出数据库", QString("one file per listed row (%1)").arg(browserWidgets(page).table->rowCount()),
                          files.join(", "));
        s["files"] = files.join(" ");
        s["folder"] = folder;
    });

    d.step("数据库: the record editor from the browser's context menu", [&](QJsonObject &s) {
        ViewDatabaseWidget *page = panelsOf(w).viewDatabaseWidget;
        DbManager *library = w->dbManager(2);
        if (!page || !library)
            throw Unavailable("no library page");
        browserWidgets(page).searchEdit->setText("walk all");
        page->search();
        // Relies on the spectrum the export step stored. None or several of that name stop the
        // step before a wrong record could be edited or deleted.
        if (browserWidgets(page).table->rowCount() != 1)
            throw Failure("查询 walk all", "one row", QString::number(browserWidgets(page).table->rowCount()));
        browserWidgets(page).table->setCurrentCell(0, 0);
        const QRect cell = browserWidgets(page).table->visualItemRect(browserWidgets(page).table->item(0, 0));
        QStringList offered;
        QString name;
        // Declared outside the block, since the drive function fills the name and the results are
        // checked after the prompter is gone.
        QStringList run;
        {
            // The block limits the dialog-driving prompter to the menu and the editor; the checks
            // and the clean-up after it no longer run under the swap.
            DialogDrivingPrompter prompter(d.prompter);
            prompter.drive = [&](QDialog *dialog) {
                if (auto *edit = dialog->findChild<QLineEdit *>("nameEdit"))
                    name = edit->text();
                d.screenshot("library-record-editor");
            };
            PrompterSwap swap(&prompter, d.prompter);
            // Called with the middle of the row's cell in place of a real right click. The point
            // is in viewport coordinates, as visualItemRect gives them.
            if (!page->buildContextMenu(cell.center()))
                throw Failure("the right click on the row", "a context menu", "none");
            // The entries are collected before the edit action is triggered, while the menu is as
            // it was built for this row.
            for (QAction *a : browserWidgets(page).menu->actions())
                if (!a->isSeparator())
                    offered << a->text();
            browserWidgets(page).editAction->trigger();
            run = prompter.dialogs;
        }
        if (!offered.contains("编辑当前数据") || !offered.contains("保存当前数据") || !offered.contains("上传至手持设备"))
            throw Failure("the context menu", "编辑当前数据, 保存当前数据 and 上传至手持设备", offered.join(", "));
        if (run != QStringList{"修改谱库数据"})
            throw Failure("编辑当前数据", "the record editor 修改谱库数据", run.join(", "));
        s["menu"] = offered.join(" | ");
        s["editorName"] = name;
        // The id comes from the filtered listing, where record 0 is the walk's spectrum, so it
        // must be read before the search is reset.
        const int id = page->model().records.value(0).value("id").toInt();
        library->deleteSpectrum(id);
        browserWidgets(page).searchEdit->clear();
        // The category box was set by the export step. Text and category are both reset before the
        // search, or the listing would stay narrowed.
        browserWidgets(page).categoryBox->setCurrentIndex(0);
        page->search();
        // Back to the mode the first step set up, which need not be the one that ran before the
        // walk.
        d.pressInMenu(d.action("normalRunningModeAct", "仅光谱仪"));
    });
}

} // namespace

// Hands walkMenuPlaces over under its name during static construction, as the other walks do.
static WalkSteps registeredMenuPlaces("59-menu-places", &walkMenuPlaces);

} // namespace Walk
