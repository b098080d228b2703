// The library page "数据库": "查看数据库" brings it up with the running mode's library listed, a
// search by name narrows it, the selected spectrum is drawn on the main plot, copied into the
// records and finally deleted from the library file again, which Python's sqlite3 confirms.
#include "WalkDriver.h"

#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "ui/library/ViewDatabaseWidget.h"

#include <QTableWidget>
#include <QTreeWidget>

#include <cmath>
#include "MainWindowProbe.h"
#include "ViewDatabaseWidgetProbe.h"

namespace Walk {
namespace {

// Takes the library file as argv[1] and the expected number of rows as argv[2]. The printed line
// starts with "ok " only when the count of names like "walk browser %" equals that number and
// SQLite's integrity_check answers ok; otherwise the same line comes without the prefix and shows
// what was found.
const char *const goneOracle = R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
left = db.execute('select count(*) from spectra where name like ?', ('walk browser %',)).fetchone()[0]
intact = db.execute('pragma integrity_check').fetchone()[0]
print(('ok ' if left == int(sys.argv[2]) and intact == 'ok' else '') + '%d walk spectra left, %s' % (left, intact))
)";

// Views the vector's memory as raw bytes, eight per value, and passes them through
// swapDoubleBytes, so that the blobs get the library's byte order in one place. 1601 values give
// 12808 bytes.
QByteArray storedDoubles(const QVector<double> &values)
{
    return DbSQLiteHelper::swapDoubleBytes(
        QByteArray(reinterpret_cast<const char *>(values.constData()), int(values.size() * int(sizeof(double)))));
}

// A Raman spectrum of one Gaussian line at the centre, 200 .. 1800 cm-1, measured at 785 nm.
QVariantMap walkSpectrum(const QString &name, double centre)
{
    // The three vectors grow together, one value each per pass, and end with 1601 points; the
    // length fields below rely on that.
    QVector<double> x, w, y;
    for (int i = 0; i <= 1600; ++i) {
        x << 200.0 + i;
        // The wavelength in nm of the shift just appended, so x must be filled before w in each
        // pass. With 1e7 / 785 = 12738.85 cm-1, a shift of 200 gives 1e7 / 12538.85 = 797.5 nm and
        // a shift of 1800 gives about 914.2 nm.
        w << 1e7 / (1e7 / 785.0 - x.last());
        y << 50.0 + 2000.0 * std::exp(-0.5 * std::pow((200.0 + i - centre) / 8.0, 2));
    }
    QVariantMap r;
    r["name"] = name;
    r["cateid"] = 0;
    r["catename"] = QStringLiteral("毒品");
    r["intgrtime"] = 100;
    r["laserlevel"] = 300;
    r["orglength"] = x.size();
    // The org fields carry the wavelength axis in nm and the pre fields the Raman shift in cm-1,
    // over the same intensities. Each axis must be as long as its length field says.
    r["orgwavelength"] = storedDoubles(w);
    r["orgintensity"] = storedDoubles(y);
    r["prelength"] = x.size();
    r["prewavelength"] = storedDoubles(x);
    r["preintensity"] = storedDoubles(y);
    r["createdate"] = r["modifydate"] = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    return r;
}

// Reads the first column from top to bottom. A cell without an item gives an empty string instead
// of being skipped, so an index in the list is also the row in the table.
QStringList tableNames(QTableWidget *table)
{
    QStringList names;
    for (int r = 0; r < table->rowCount(); ++r)
        names << (table->item(r, 0) ? table->item(r, 0)->text() : QString());
    return names;
}

// The steps share modeBefore, page and library, which the first step fills and the lambdas capture
// by reference. The steps that use the page test it for null first, as it stays null when the
// first step stops early.
void walkLibraryBrowser(Driver &d)
{
    int modeBefore = 0;
    ViewDatabaseWidget *page = nullptr;
    DbManager *library = nullptr;

    d.step("查看数据库: the library page lists the running mode's library", [&](QJsonObject &s) {
        modeBefore = MainWindowProbe(d.window).workbenchState().runningMode();
        // The mode is switched only when it is not 1 already, and the wait covers the idle panel
        // as well as the mode, so the library is not fetched halfway through the change.
        if (modeBefore != 1) {
            d.press(d.action("ramanRunningModeAct", "拉曼"));
            expect("拉曼", "running mode 1 and the panel idle",
                   [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == 1 && d.idle(); }, [&] { return d.stateText(); });
        }
        library = d.window->dbManager(2);
        page = panelsOf(d.window).viewDatabaseWidget;
        // The last check opens the library file with Python, so a library of another mode or one
        // without a local store ends the step here, before anything is inserted.
        if (!library || library->mode() != 1 || !library->localStore() || !page)
            throw Unavailable("the running mode's library is not the local file");
        // The order matters: quartz goes in first and calcite second, which makes calcite the
        // newest and the name expected in row 0 below.
        for (const auto &spectrum : {walkSpectrum("walk browser quartz", 465.0), walkSpectrum("walk browser calcite", 1086.0)})
            if (!library->insertSpectrum(spectrum))
                throw Failure("storing a spectrum", "the spectrum stored", library->lastErrorText());
        d.press(d.action("viewDatabaseAct", "查看数据库"));
        // Counted after both inserts, so the walk's own two spectra are part of the expected
        // number of rows.
        const int expected = library->getAllSpectra().size();
        expect("查看数据库", QString("the page \"数据库\" shown with the %1 spectra of the library, newest first").arg(expected),
               [&] {
                   // value(0) gives an empty string for an empty table, so the comparison just
                   // fails there instead of reading past the end.
                   return panelsOf(d.window).rightTabWidget->currentWidget() == page && browserWidgets(page).table->rowCount() == expected
                          && tableNames(browserWidgets(page).table).value(0) == "walk browser calcite";
               },
               [&] {
                   return QString("tab \"%1\", rows %2: %3")
                       .arg(panelsOf(d.window).rightTabWidget->tabText(panelsOf(d.window).rightTabWidget->currentIndex()))
                       .arg(browserWidgets(page).table->rowCount())
                       .arg(tableNames(browserWidgets(page).table).mid(0, 3).join(", "));
               });
        s["rows"] = expected;
    });

    d.step("数据库: 查询 by name, the row drawn on the main plot", [&](QJsonObject &s) {
        if (!page)
            throw Failure("查询", "the library page", "none");
        d.typeInto(browserWidgets(page).searchEdit, "quartz");
        QTest::mouseClick(browserWidgets(page).queryButton, Qt::LeftButton);
        // The whole list is compared, so a second match fails the check just as a missing one
        // does.
        expect("查询 \"quartz\"", "one row, walk browser quartz", [&] { return tableNames(browserWidgets(page).table) == QStringList{"walk browser quartz"}; },
               [&] { return tableNames(browserWidgets(page).table).join(", "); });
        // visualItemRect answers in the viewport's coordinates, which is why the click goes to the
        // viewport; sent to the table itself it would be off by the headers and the frame.
        const QRect cell = browserWidgets(page).table->visualItemRect(browserWidgets(page).table->item(0, 0));
        QTest::mouseClick(browserWidgets(page).table->viewport(), Qt::LeftButton, {}, cell.center());
        QCustomPlot *plot = d.window->visualizePanel() ? d.window->visualizePanel()->plotterCanvas() : nullptr;
        expect("selecting the row", "one curve named walk browser quartz on the current plot",
               [&] {
                   // The stored spectrum has 1601 points. Asking for more than 1000 tells a curve
                   // with data from one that only has the right name, without fixing the exact
                   // number drawn.
                   return plot && plot->graphCount() == 1 && plot->graph(0)->name() == "walk browser quartz"
                          && plot->graph(0)->dataCount() > 1000;
               },
               [&] {
                   return plot ? QString("%1 graphs, first \"%2\"")
                                     .arg(plot->graphCount())
                                     .arg(plot->graphCount() ? plot->graph(0)->name() : QString())
                               : QString("no plot");
               });
        s["range"] = QString("%1 .. %2").arg(plot->xAxis->range().lower).arg(plot->xAxis->range().upper);
    });

    d.step("数据库: 添加至数据列表 copies the spectrum into the records", [&](QJsonObject &s) {
        if (!page)
            throw Failure("添加至数据列表", "the library page", "none");
        const int before = panelsOf(d.window).dataSource->count();
        browserWidgets(page).addAction->trigger();
        expect("添加至数据列表", "one record more, named walk browser quartz",
               [&] {
                   // The count is tested first, so recordAt is not reached while the list is still
                   // unchanged or empty. The new record is expected at the end, at index before.
                   return panelsOf(d.window).dataSource->count() == before + 1
                          && panelsOf(d.window).dataSource->recordAt(panelsOf(d.window).dataSource->count() - 1).value("name").toString() == "walk browser quartz";
               },
               [&] { return QString("%1 records before, %2 after").arg(before).arg(panelsOf(d.window).dataSource->count()); });
        s["records"] = panelsOf(d.window).dataSource->count();
    });

    d.step("数据库: 删除当前数据 removes the spectra again", [&](QJsonObject &s) {
        if (!page || !library)
            throw Failure("删除当前数据", "the library page", "none");
        // The field still holds "quartz" from the search step, which must not end up in front of
        // the new text.
        browserWidgets(page).searchEdit->clear();
        d.typeInto(browserWidgets(page).searchEdit, "walk browser");
        QTest::mouseClick(browserWidgets(page).queryButton, Qt::LeftButton);
        // The row count is read once, and each pass deletes row 0 while the rest move up. With two
        // rows the passes expect 1 and then 0; spectra left by an earlier run match the search and
        // go the same way.
        for (int left = browserWidgets(page).table->rowCount(); left > 0; --left) {
            // The answer is given before the action is triggered, because the question comes up
            // while the action runs.
            d.prompter->answer("是否确认删除当前数据", QMessageBox::Yes);
            browserWidgets(page).table->setCurrentCell(0, 0);
            browserWidgets(page).deleteAction->trigger();
            expect("删除当前数据", QString("%1 rows left").arg(left - 1), [&] { return browserWidgets(page).table->rowCount() == left - 1; },
                   [&] { return QString("%1 rows").arg(browserWidgets(page).table->rowCount()); });
        }
        // The table may be empty while the file is not, so the file itself is read, with "0" as
        // the number of walk spectra allowed to remain.
        s["check"] = d.pythonCheck("删除当前数据", goneOracle, {library->localStore()->filePath(), "0"});
        // An empty search brings back the full listing for whatever uses the page next.
        browserWidgets(page).searchEdit->clear();
        QTest::mouseClick(browserWidgets(page).queryButton, Qt::LeftButton);
    });

    d.step("数据库: back to the running mode before", [&](QJsonObject &s) {
        s["mode"] = modeBefore;
        if (MainWindowProbe(d.window).workbenchState().runningMode() == modeBefore)
            return;
        // Mode 1 has no entry: a walk that began in it has already returned above. A mode that is
        // not in the table presses nothing. For example, 11 presses transRunningModeAct.
        static const struct { int mode; const char *name; const char *text; } actions[] = {
            {0, "normalRunningModeAct", "仅光谱仪"}, {11, "transRunningModeAct", "透射"}, {21, "reflexRunningModeAct", "反射"},
            {31, "radiaRunningModeAct", "辐射"},     {41, "absorbRunningModeAct", "吸收"},
            {51, "concentrationRunningModeAct", "微量紫外"}, {61, "lasergaugeRunningModeAct", "激光测量"}};
        for (const auto &a : actions)
            if (a.mode == modeBefore)
                d.press(d.action(a.name, a.text));
    });
}

} // namespace

// Nothing in this file calls walkLibraryBrowser; constructing this static object hands it over
// under its name before the walk starts.
static WalkSteps registeredLibraryBrowser("48-library-browser", &walkLibraryBrowser);

} // namespace Walk
