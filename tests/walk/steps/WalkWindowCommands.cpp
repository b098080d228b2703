// The instrument and device commands of the window: the test-function menus come onto the bar,
// the power supply gets its tab, the temperature stage its window, and the firmware and
// network-device commands bring up their real dialogs, which the operator cancels.
#include "WalkDriver.h"
#include "AddToBaseDialogProbe.h"
#include "WalkLibrary.h"

#include "ui/library/AddToBaseDialog.h"
#include "app/ConfigManager.h"
#include "ui/accessories/ConstantTempStationWidget.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "ui/widgets/GradeProgressBar.h"
#include "ui/accessories/PowerControl.h"
#include "ui/identification/SearchResultWidget.h"
#include "records/SpectrumRecord.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/widgets/WrappingHeaderView.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <cmath>
#include "MainWindowProbe.h"

namespace Walk {
namespace {

// Builds a library row in which the original and the processed curve are the same data. Both
// lengths come from x alone, so the caller has to pass x and y of equal size.
QVariantMap libraryEntry(const QString &name, const QVector<double> &x, const QVector<double> &y)
{
    QVariantMap r;
    r["name"] = name;
    r["cateid"] = -1;
    r["laserlength"] = 785.0;
    r["orglength"] = r["prelength"] = x.size();
    r["orgwavelength"] = r["prewavelength"] = storedDoubles(x);
    r["orgintensity"] = r["preintensity"] = storedDoubles(y);
    r["createdate"] = r["modifydate"] = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    return r;
}

// Counts top-level windows that are visible at this moment. A station embedded in another widget,
// or one that is hidden, does not count.
int visibleStations()
{
    int n = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<ConstantTempStationWidget *>(top) && top->isVisible())
            ++n;
    return n;
}

// The Raman running mode for a library search; returns the mode the steps before left.
int enterRamanMode(Driver &d)
{
    // Does nothing in mode 1 already. Otherwise it waits for the mode and for the idle panel, as
    // the callers go on to operate the device controls. The returned mode belongs in
    // restoreRunningMode at the end of the step.
    const int modeBefore = MainWindowProbe(d.window).workbenchState().runningMode();
    if (modeBefore != 1) {
        d.press(d.action("ramanRunningModeAct", "拉曼"));
        expect("拉曼", "running mode 1 and the panel idle",
               [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == 1 && d.idle(); },
               [&] { return d.stateText(); });
    }
    return modeBefore;
}

// Back to the running mode of the steps before.
void restoreRunningMode(Driver &d, int modeBefore)
{
    // Pairs each running mode with the action that enters it. Mode 1 is left out: if the steps
    // before were in Raman mode already, enterRamanMode changed nothing, the loop finds no match
    // and no action is pressed.
    const struct
    {
        int mode;
        const char *name;
        const char *text;
    } modes[] = {{0, "normalRunningModeAct", "仅光谱仪"}, {11, "transRunningModeAct", "透射"},
                 {21, "reflexRunningModeAct", "反射"},    {31, "radiaRunningModeAct", "辐射"},
                 {41, "absorbRunningModeAct", "吸收"},    {51, "concentrationRunningModeAct", "微量紫外"},
                 {61, "lasergaugeRunningModeAct", "激光测量"}};
    for (const auto &m : modes) {
        if (m.mode != modeBefore)
            continue;
        d.press(d.action(m.name, m.text));
        expect(m.text, QString("running mode %1 and the panel idle").arg(modeBefore),
               [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == modeBefore && d.idle(); },
               [&] { return d.stateText(); });
    }
}

// The rows of the search page's result table as shown: name and content.
QStringList resultRows(const QTableWidget *table)
{
    // A cell without an item yields an empty text, so a half-filled row shows up as "name / " and
    // does not stop the report.
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << (table->item(r, 0) ? table->item(r, 0)->text() : QString()) + " / "
                    + (table->item(r, 1) ? table->item(r, 1)->text() : QString());
    return rows;
}

// The first step makes sure the test-function menus are on the bar and the last one takes them
// off. The steps between save the mode, tabs or axis they change and put them back, because each
// one relies on finding the window as the steps before left it.
void walkWindowCommands(Driver &d)
{
    d.step("测试功能: the test-function menus come onto the bar", [&](QJsonObject &s) {
        QAction *tests = d.action("testFunctionsAct", "测试功能");
        // The action is a toggle, so it is pressed only when unchecked; a second press would take
        // the menus away.
        if (!tests->isChecked())
            d.press(tests);
        expect("测试功能", "the menu \"工具\" on the menu bar",
               [&] { return d.window->menuBar()->actions().contains(d.window->menu("toolsMenu")->menuAction()); },
               [&] { return QString("%1 menus on the bar").arg(d.window->menuBar()->actions().size()); });
        s["menus"] = d.window->menuBar()->actions().size();
    });

    d.step("峰位: forty peaks scroll down the table, never sideways, its titles whole", [&](QJsonObject &s) {
        // In Raman mode, whose right side holds the peak table (the mode of the steps before may
        // show no right side at all), beside the device page, as the window starts: a wider page on
        // the left may take the room the table's cells need (the sides then share the room).
        const int modeBefore = enterRamanMode(d);
        // The acquisition-rate plot takes the right side's place: the raw spectrum's plot instead.
        QTabWidget *plots = panelsOf(d.window).plotTabWidget;
        // The current plot and left page are noted before they are switched, and set again once
        // the table has been checked.
        const int plotBefore = plots->currentIndex();
        plots->setCurrentIndex(0);
        QTabWidget *left = panelsOf(d.window).leftTabWidget;
        const int leftBefore = left->currentIndex();
        left->setCurrentIndex(0);
        QTabWidget *right = panelsOf(d.window).rightTabWidget;
        right->setCurrentWidget(panelsOf(d.window).peakTableWidget);
        panelsOf(d.window).peakTableWidget->updatePeakTable(fortyRamanPeaks());
        auto *table = panelsOf(d.window).peakTableWidget->findChild<QTableWidget *>();
        // A missing table, or a header of another class, gives an empty list here. That makes the
        // lambda usable in the failure text as well, where the table may be null.
        const auto titleLines = [table] {
            QStringList lines;
            if (auto *header = table ? qobject_cast<WrappingHeaderView *>(table->horizontalHeader()) : nullptr)
                for (int c = 0; c < header->count(); ++c)
                    lines << header->titleLines(c).join('|');
            return lines;
        };
        expect("forty peaks found", "the rows scroll down, the columns inside the table",
               [&] {
                   // A scroll bar's maximum is 0 when the whole content fits. Above 0 downwards
                   // means that the forty rows overflow and can be scrolled; exactly 0 sideways
                   // means that no column lies outside the view.
                   return table && table->rowCount() == 40 && table->verticalScrollBar()->maximum() > 0
                          && table->horizontalScrollBar()->maximum() == 0;
               },
               [&] {
                   return table ? QString("%1 rows, down %2, sideways %3, titles %4; sides %5 and %6 wide, the left showing %7")
                                      .arg(table->rowCount()).arg(table->verticalScrollBar()->maximum())
                                      .arg(table->horizontalScrollBar()->maximum()).arg(titleLines().join(" / "))
                                      .arg(left->width()).arg(right->width()).arg(left->tabText(left->currentIndex()))
                                : QString("no table");
               });
        s["titles"] = titleLines().join(" / ");
        s["screenshot"] = d.screenshot("peak-table-forty");
        // The forty artificial peaks are cleared again before the tabs, plot and running mode are
        // put back.
        panelsOf(d.window).peakTableWidget->updatePeakTable({});
        right->setCurrentIndex(0);
        left->setCurrentIndex(leftBefore);
        plots->setCurrentIndex(plotBefore);
        restoreRunningMode(d, modeBefore);
    });

    d.step("IT6322电源控制: the power supply's tab", [&](QJsonObject &s) {
        QTabWidget *left = panelsOf(d.window).leftTabWidget;
        // The count before the press is also the index the new tab gets if it is added last: with
        // three tabs it appears at index 3.
        const int before = left->count();
        d.press(d.action("powerControlAct", "IT6322电源控制"));
        expect("IT6322电源控制", "the tab \"IT6322控制\" last on the left, holding the supply's panel",
               [&] {
                   // The count is tested first, so that the text and the widget at that index are
                   // read only when the tab exists.
                   return left->count() == before + 1 && left->tabText(before) == QString::fromUtf8("IT6322控制") &&
                          qobject_cast<PowerControl *>(left->widget(before));
               },
               [&] { return QString("%1 tabs, last \"%2\"").arg(left->count()).arg(left->tabText(left->count() - 1)); });
        left->setCurrentIndex(before);
        s["screenshot"] = d.screenshot("power-supply-tab");
        // The same action removes the tab again, and the old count proves that nothing else was
        // added or lost.
        d.press(d.action("powerControlAct", "IT6322电源控制"));
        expect("IT6322电源控制 again", "the tab gone", [&] { return left->count() == before; },
               [&] { return QString("%1 tabs").arg(left->count()); });
        left->setCurrentIndex(0);
    });

    d.step("恒温台控制: the temperature stage's window", [&](QJsonObject &s) {
        // The comparison is relative, so a temperature-stage window that was open before the step
        // does not upset it.
        const int before = visibleStations();
        d.press(d.action("constantTempStationAct", "恒温台控制"));
        expect("恒温台控制", "one more temperature-stage window shown", [&] { return visibleStations() == before + 1; },
               [&] { return QString("%1 windows").arg(visibleStations()); });
        s["screenshot"] = d.screenshot("temperature-stage");
        // Closes each top-level station window, including one that was open before.
        // topLevelWidgets returns a list by value, so closing windows does not disturb the loop
        // over it.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<ConstantTempStationWidget *>(top))
                top->close();
    });

    d.step("光谱仪固件升级 and 网口光谱仪扫描: their dialogs, cancelled", [&](QJsonObject &s) {
        const int before = d.prompter->prompts.size();
        d.press(d.action("spectrumFirmwareUpgradesAct", "光谱仪固件升级"));
        d.press(d.action("addNetworkDeviceAct", "网口光谱仪扫描"));
        // Gathered after both presses, so the text of a failure names the prompts of the two
        // commands together as "kind:title".
        QStringList kinds;
        for (int i = before; i < d.prompter->prompts.size(); ++i)
            kinds << d.prompter->prompts[i].kind + ":" + d.prompter->prompts[i].title;
        expect("光谱仪固件升级, 网口光谱仪扫描", "two dialogs run and no \"not available\" notice",
               [&] {
                   // A single notice that the command is not available fails the check whatever
                   // else was shown. Otherwise each prompt of kind "dialog" adds 1, and exactly
                   // two are needed, one for each command.
                   int dialogs = 0;
                   for (int i = before; i < d.prompter->prompts.size(); ++i) {
                       if (d.prompter->prompts[i].text.contains(QString::fromUtf8("本版本暂不可用")))
                           return false;
                       dialogs += d.prompter->prompts[i].kind == "dialog";
                   }
                   return dialogs == 2;
               },
               [&] { return kinds.join(", "); });
        s["prompts"] = kinds.join(", ");
    });

    d.step("识别检测: the Raman library's polystyrene-like entry found ahead of the decoy", [&](QJsonObject &s) {
        const int modeBefore = enterRamanMode(d);
        s["modeBefore"] = modeBefore;
        // At 50 ms no line of the scene reaches full scale: a clipped frame grades 0 on the bar.
        d.chooseText(d.widget<QComboBox>("integrationUnitCombo"), "ms", "积分时间单位");
        d.typeInto(d.widget<QSpinBox>("integrationSpin"), "50");
        // The value in force is awaited, not the one typed, as the acquisition below must already
        // run with 50 ms.
        expect("积分时间 50", "50000 us in force", [&] { return d.panel()->integrationTimeInForceUs() == 50000; },
               [&] { return QString::number(d.panel()->integrationTimeInForceUs()) + " us"; });
        d.setChecked(d.widget<QRadioButton>("laserOnRadio"), true, "激光常亮");
        d.single("Raman for the library search");
        // The laser is switched on for the one acquisition only and goes off before the data is
        // looked at.
        d.setChecked(d.widget<QRadioButton>("laserOffRadio"), true, "激光关闭");
        const SpectrumArraySet a = panelsOf(d.window).dataSource->arraysAt(0);
        // Equal sizes matter beyond this check: libraryEntry takes both stored lengths from the
        // axis, and the decoy is computed point by point on the same axis.
        if (a.processedSpectra.isEmpty() || a.processedSpectra.size() != a.processedRamanShifts.size())
            throw Failure("单次 in Raman mode", "a processed spectrum on a Raman-shift axis",
                          QString("%1 values").arg(a.processedSpectra.size()));

        // The library: the sample's own lines, and a decoy with lines where the sample has none.
        DbManager *library = d.window->dbManager(2);
        // Thrown as Unavailable and not as Failure, which keeps a library in another mode apart
        // from a wrong result. It also stops the step before entries are written there.
        if (!library || library->mode() != 1)
            throw Unavailable("the Raman library is not the local file");
        QVector<double> decoy;
        for (double shift : a.processedRamanShifts) {
            double v = 0.0;
            // Adds three Gaussian lines of height 8000 and a standard deviation of 8 cm-1. At 1250
            // the value is close to 8000, and at 1258 it has fallen to 8000 × e^-0.5, about 4852.
            for (double c : {450.0, 1250.0, 1850.0})
                v += 8000.0 * std::exp(-0.5 * std::pow((shift - c) / 8.0, 2));
            decoy << v;
        }
        // Both entries are still stored when the step ends, so the search in the next step ranks
        // its own entry against them as well.
        for (const QVariantMap &entry : {libraryEntry("walk polystyrene", a.processedRamanShifts, a.processedSpectra),
                                         libraryEntry("walk decoy", a.processedRamanShifts, decoy)})
            if (!library->insertSpectrum(entry))
                throw Failure("seeding the Raman library", "the entry stored", library->lastErrorText());

        // The search on the Raman-shift axis, by HQI.
        auto *ramanAxis = d.window->visualizePanel()->findChild<QRadioButton *>("ramanShiftButton");
        // Remembers the checked button itself, so that the axis can be set again by clicking it,
        // without knowing which axis types the panel offers.
        QRadioButton *axisBefore = nullptr;
        for (QRadioButton *b : d.window->visualizePanel()->findChildren<QRadioButton *>())
            if (b->isChecked())
                axisBefore = b;
        d.setChecked(ramanAxis, true, "拉曼位移(cm-1)");
        expect("拉曼位移(cm-1)", "the Raman-shift axis stored", [&] { return ConfigManager::getInstance()->getXAxisType() == 2; },
               [&] { return QString("axis %1").arg(ConfigManager::getInstance()->getXAxisType()); });
        // The search reads the selected record: the acquisition just made, whatever an earlier step
        // left selected.
        panelsOf(d.window).dataSourcePanel->setCurrentItemByName(QStringLiteral("采集图谱"));
        SearchResultWidget *page = panelsOf(d.window).searchResultWidget;
        auto *algorithms = page->findChild<QComboBox *>("algorithmCombo");
        // The algorithm is found by the value stored with the item, so neither its position in the
        // box nor its shown text matters.
        algorithms->setCurrentIndex(algorithms->findData(int(SearchHqi)));
        // Taken just before the press, so that the check looks only at prompts raised by this
        // search.
        const int promptsBefore = d.prompter->prompts.size();
        d.press(d.action("detectionAct", "识别检测"));
        expect("识别检测", "the page \"检测\" shown, \"walk polystyrene\" first and the quality bar above 0",
               [&] {
                   // A prompt titled 问题 means that the search was not carried out normally. It
                   // rejects the state even if the page still holds suitable results from before.
                   for (int i = promptsBefore; i < d.prompter->prompts.size(); ++i)
                       if (d.prompter->prompts[i].title == QString::fromUtf8("问题"))
                           return false;
                   // The emptiness test has to come before first(), which requires a list with at
                   // least one element.
                   return panelsOf(d.window).rightTabWidget->currentWidget() == page && !page->results.isEmpty() &&
                          page->results.first().value("name").toString() == "walk polystyrene" &&
                          page->findChild<GradeProgressBar *>()->grade() > 0.0;
               },
               [&] {
                   QStringList names;
                   for (const QVariantMap &r : page->results)
                       names << r.value("name").toString();
                   return QString("results [%1], grade %2, %3 prompts")
                       .arg(names.join(", "))
                       .arg(page->findChild<GradeProgressBar *>()->grade())
                       .arg(d.prompter->prompts.size() - promptsBefore);
               });
        s["first"] = page->results.first().value("name").toString();
        s["results"] = page->results.size();
        s["grade"] = page->findChild<GradeProgressBar *>()->grade();
        s["screenshot"] = d.screenshot("library-search");
        panelsOf(d.window).rightTabWidget->setCurrentIndex(0);
        // Nothing is clicked if no button was checked before or if the Raman axis was in use
        // already.
        if (axisBefore && axisBefore != ramanAxis)
            d.setChecked(axisBefore, true, axisBefore->text());

        restoreRunningMode(d, modeBefore);
    });

    d.step("加入数据库 then 识别检测: the newest record, stored, found first by the next search", [&](QJsonObject &s) {
        const int modeBefore = enterRamanMode(d);
        DbManager *library = d.window->dbManager(2);
        if (!library || library->mode() != 1)
            throw Unavailable("the Raman library is not the local file");
        d.setChecked(d.widget<QRadioButton>("laserOnRadio"), true, "激光常亮");
        d.single("Raman for the library entry");
        d.setChecked(d.widget<QRadioButton>("laserOffRadio"), true, "激光关闭");

        // The operator clicks the newest record in the record tree, on the record page.
        QTabWidget *left = panelsOf(d.window).leftTabWidget;
        // The page is kept as a widget and not as an index, so it is found again even if the tabs
        // shift.
        QWidget *leftBefore = left->currentWidget();
        if (left->indexOf(panelsOf(d.window).dataSourcePanel) >= 0)
            left->setCurrentWidget(panelsOf(d.window).dataSourcePanel);
        // The record is identified by its id, which stays distinct where two records carry similar
        // names in the tree.
        const QUuid newest = panelsOf(d.window).dataSource->lastAcquisitionRecord().value(RecordKey::Id).toUuid();
        auto *tree = panelsOf(d.window).dataSourcePanel->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        QTreeWidgetItem *item = nullptr;
        // The test of tree in the loop condition covers a missing tree: no item is found, the
        // Failure below is thrown, and the later lines use tree only when it exists.
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, RecordItemRole::Id).toUuid() == newest)
                item = tree->topLevelItem(i);
        if (!item)
            throw Failure("selecting the newest record", "its item in the record tree", "none");
        // visualItemRect gives viewport coordinates. The item must be scrolled into view first, or
        // the click at its centre would land outside the visible part.
        tree->scrollToItem(item);
        // The click goes to the viewport, because that is the widget inside a scroll area that
        // receives the mouse events of the items.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        expect("clicking \"" + item->text(0) + "\"", "the newest record current",
               [&] { return panelsOf(d.window).dataSourcePanel->getCurrentId() == newest; },
               [&] { return "\"" + panelsOf(d.window).dataSourcePanel->getCurrentItemText() + "\" current"; });
        s["record"] = item->text(0);
        left->setCurrentWidget(leftBefore);

        // 加入数据库: the dialog, named and confirmed.
        d.chooseText(d.widget<QComboBox>("algorithmCombo"), "HQI", "the search algorithm");
        d.press(d.action("addToDatabaseAct", "加入数据库"));
        AddToBaseDialog *dialog = d.window->addToBaseDialog();
        // The dialog counts as ready only when its detection timer id is 0 and two curves are
        // drawn; being visible is not enough for the typing that follows.
        expect("加入数据库", "the dialog shown with the record's curves",
               [&] { return dialog && dialog->isVisible() && dialog->detectionTimerId() == 0 && AddToBaseDialogProbe::plot(*dialog)->graphCount() == 2; },
               [&] {
                   return dialog ? QString("%1, %2 curves").arg(dialog->isVisible() ? "shown" : "hidden").arg(AddToBaseDialogProbe::plot(*dialog)->graphCount())
                                 : QString("no dialog");
               });
        const QString name = QStringLiteral("walk search entry");
        typeLibraryEntry(dialog, name);
        const int before = d.prompter->log.size();
        QTest::mouseClick(AddToBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The texts are read once, right after the click, so the box must appear while the click
        // is handled. Of the check below only the dialog's visibility can still change.
        QStringList boxes;
        for (int i = before; i < d.prompter->log.size(); ++i)
            boxes << d.prompter->log[i].toObject()["text"].toString();
        expect("确定", "the box \"成功加入数据库当中\" and the dialog hidden",
               [&] { return boxes.contains(QString::fromUtf8("成功加入数据库当中")) && !dialog->isVisible(); },
               [&] { return "boxes \"" + boxes.join("\", \"") + "\", dialog " + (dialog->isVisible() ? "shown" : "hidden"); });

        // 识别检测 of the same record, still selected, shown as it went into the library: processed,
        // on the Raman-shift axis.
        const int displayBefore = MainWindowProbe(d.window).workbenchState().displayMode();
        d.press(d.action("currentReduceDarkModeAct", "处理后谱图"));
        expect("处理后谱图", "the processed spectra shown", [&] { return MainWindowProbe(d.window).workbenchState().displayMode() == DISPLAY_PROCESSED; },
               [&] { return QString("display mode %1").arg(MainWindowProbe(d.window).workbenchState().displayMode()); });
        auto *ramanAxis = d.window->visualizePanel()->findChild<QRadioButton *>("ramanShiftButton");
        QRadioButton *axisBefore = nullptr;
        for (QRadioButton *b : d.window->visualizePanel()->findChildren<QRadioButton *>())
            if (b->isChecked())
                axisBefore = b;
        d.setChecked(ramanAxis, true, "拉曼位移(cm-1)");
        // The search works on the selected record. Adding the entry, changing the display and
        // changing the axis lie between the click and this point, so the selection is confirmed
        // before its result is judged.
        if (panelsOf(d.window).dataSourcePanel->getCurrentId() != newest)
            throw Failure("加入数据库", "the newest record still selected",
                          "\"" + panelsOf(d.window).dataSourcePanel->getCurrentItemText() + "\" current");
        SearchResultWidget *page = panelsOf(d.window).searchResultWidget;
        auto *label = page->findChild<QLabel *>(QStringLiteral("resultLabel"));
        auto *table = page->findChild<QTableWidget *>(QStringLiteral("resultTable"));
        const int promptsBefore = d.prompter->prompts.size();
        d.press(d.action("detectionAct", "识别检测"));
        // The record scored against itself: the label names the new entry with a score of 100 %
        // (to its two shown decimals), and the table's first row is that entry.
        auto shownScore = [&] {
            // For "walk search entry 100%" the name and its space take 18 characters, the rest is
            // "100%", and without the last character it converts to 100.0. A line of another form
            // gives -1, which is far outside the tolerance and so counts as no score.
            const QString text = label->text();
            if (!text.startsWith(name + " ") || !text.endsWith("%"))
                return -1.0;
            bool ok = false;
            const double score = text.mid(name.size() + 1).chopped(1).toDouble(&ok);
            return ok ? score : -1.0;
        };
        expect("识别检测", "the page \"检测\" shown, \"" + name + " 100%\" on its result line and first in its table",
               [&] {
                   for (int i = promptsBefore; i < d.prompter->prompts.size(); ++i)
                       if (d.prompter->prompts[i].title == QString::fromUtf8("问题"))
                           return false;
                   // The result line and the table are checked separately, so the entry has to be
                   // named in both. The row count and the item are tested before the item's text
                   // is read.
                   return panelsOf(d.window).rightTabWidget->currentWidget() == page && page->isVisible() && label->isVisible() &&
                          std::abs(shownScore() - 100.0) <= 0.01 && table->rowCount() > 0 && table->item(0, 0) &&
                          table->item(0, 0)->text() == name;
               },
               [&] {
                   return QString("page %1, line \"%2\", rows [%3], %4 prompts")
                       .arg(panelsOf(d.window).rightTabWidget->currentWidget() == page ? "shown" : "not shown")
                       .arg(label->text())
                       .arg(resultRows(table).join(", "))
                       .arg(d.prompter->prompts.size() - promptsBefore);
               });
        s["resultLine"] = label->text();
        s["resultRows"] = resultRows(table).join(", ");
        s["searchScreenshot"] = d.screenshot("library-search-added-entry");

        // The library as the steps after expect it: the entry goes again.
        const QList<QVariantMap> rows = library->query("select id from spectra where name = ?", {name});
        // Exactly one row with the name is expected. None would mean that the entry was not
        // stored, and two that an entry of the same name was there before; in both cases nothing
        // is deleted and the step fails.
        if (rows.size() != 1 || !library->deleteSpectrum(rows.first().value("id").toInt()))
            throw Failure("removing \"" + name + "\" from the Raman library", "one entry removed",
                          QString("%1 entries, %2").arg(rows.size()).arg(library->lastErrorText()));
        panelsOf(d.window).rightTabWidget->setCurrentIndex(0);
        if (axisBefore && axisBefore != ramanAxis)
            d.setChecked(axisBefore, true, axisBefore->text());
        // Only the raw and the dark-subtracted display need a press. If the processed display was
        // in use before, it is still the current one.
        if (displayBefore == DISPLAY_RAW)
            d.press(d.action("originalModeAct", "原始谱图"));
        else if (displayBefore == DISPLAY_DARK_SUBTRACTED)
            d.press(d.action("originalReduceDarkModeAct", "扣除背景"));
        // Comes last, after the axis and display have been put back while the Raman mode is still
        // active.
        restoreRunningMode(d, modeBefore);
    });

    d.step("测试功能: the menus leave the bar again", [&](QJsonObject &) {
        d.press(d.action("testFunctionsAct", "测试功能"));
        // Looks for the menu's own action on the bar, so the check does not depend on how many
        // other menus are there.
        expect("测试功能", "the menu \"工具\" off the bar",
               [&] { return !d.window->menuBar()->actions().contains(d.window->menu("toolsMenu")->menuAction()); },
               [&] { return QString("%1 menus on the bar").arg(d.window->menuBar()->actions().size()); });
    });
}

// Registered through static construction like the other walks, here from inside the Walk
// namespace, so the type needs no qualifier.
static WalkSteps registeredWindowCommands("56-window-commands", &walkWindowCommands);

} // namespace
} // namespace Walk
