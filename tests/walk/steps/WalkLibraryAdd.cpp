// "加入数据库" with a library search chosen: a Raman acquisition opens the add-to-library dialog,
// its peaks are found, one is deleted, and the spectrum is stored in the Raman library (read back
// with Python's sqlite3 and struct).
#include "WalkDriver.h"
#include "AddToBaseDialogProbe.h"
#include "WalkLibrary.h"

#include "ui/library/AddToBaseDialog.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "ui/identification/SearchResultWidget.h"

#include <QDialogButtonBox>
#include <QTableWidget>
#include "MainWindowProbe.h"

namespace Walk {
namespace {

// Drives a Raman acquisition into the add-to-library dialog, then checks the stored row from
// outside the program. The first step leaves the open dialog and its peak count in two locals of
// the walk function, and the second step needs both, so it fails at once if the dialog is not
// showing. The peak count less the deleted row becomes the number the script expects. The script
// wants exactly one row of the given name, unpacks its arrays as big-endian doubles and 4-byte
// integers, and tests that each peak shift matches the sample its index points to.
const char *const storedOracle = R"(
import sqlite3, struct, sys
db = sqlite3.connect(sys.argv[1])
rows = db.execute('select prelength, prewavelength, preintensity, orglength, orgintensity, peakshift, '
                  'peakrshitidx, laserlength from spectra where name = ?', (sys.argv[2],)).fetchall()
bad = []
if len(rows) != 1:
    print('%d rows named %s' % (len(rows), sys.argv[2])); sys.exit(0)
n, px, py, m, oy, ps, pk, laser = rows[0]
x = struct.unpack('>%dd' % (len(px) // 8), px); y = struct.unpack('>%dd' % (len(py) // 8), py)
shifts = struct.unpack('>%dd' % (len(ps) // 8), ps); idx = struct.unpack('>%di' % (len(pk) // 4), pk)
if len(x) != n or len(y) != n or len(oy) != 8 * m: bad.append('array lengths %d/%d/%d for %d, %d' % (len(x), len(y), len(oy) // 8, n, m))
if len(shifts) != int(sys.argv[3]) or len(idx) != len(shifts): bad.append('%d peaks, %d indices' % (len(shifts), len(idx)))
if any(abs(s - x[i]) > 0.0006 for s, i in zip(shifts, idx) if 0 <= i < n): bad.append('peak shifts off their samples')
if not any(abs(s - 1001) < 3 for s in shifts): bad.append('no peak near 1001 cm-1')
print(('ok ' if not bad else '') + '%d points, %d peaks at %s, laser %g nm' % (n, len(shifts), ', '.join('%.1f' % s for s in shifts), laser) + ('; ' + '; '.join(bad) if bad else ''))
)";

// Gives one entry per table row, with an empty string for a missing cell, so list positions stay
// equal to row numbers for the caller that picks a row to delete.
QStringList shiftColumn(const QTableWidget *table)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << (table->item(r, 0) ? table->item(r, 0)->text() : QString());
    return texts;
}

void walkLibraryAdd(Driver &d)
{
    // Both locals are captured by reference, so the steps have to run before this function
    // returns.
    AddToBaseDialog *dialog = nullptr;
    int peaks = 0;

    d.step("加入数据库: the library dialog with a Raman acquisition and its peaks", [&](QJsonObject &s) {
        // Mode 1 is the Raman mode; the switch is skipped when it is already active. Otherwise the
        // step waits until the panel is idle, so that the acquisition below does not start during
        // the change.
        if (MainWindowProbe(d.window).workbenchState().runningMode() != 1) {
            d.press(d.action("ramanRunningModeAct", "拉曼"));
            expect("拉曼", "running mode 1 and the panel idle",
                   [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == 1 && d.idle(); },
                   [&] { return d.stateText(); });
        }
        // The script opens the database file directly, so a library without a local store cannot
        // be checked. That is raised as Unavailable, apart from a Failure of the dialog.
        DbManager *library = d.window->dbManager(2);
        if (!library || library->mode() != 1 || !library->localStore())
            throw Unavailable("the running mode's library is not the local file");
        panelsOf(d.window).rightTabWidget->setCurrentWidget(panelsOf(d.window).searchResultWidget);
        // Algorithm, axis unit and peak marking are all set before the spectrum is acquired, so
        // the record reaches the dialog under these settings.
        d.chooseText(d.widget<QComboBox>("algorithmCombo"), "HQI", "the search algorithm");
        d.setChecked(d.widget<QRadioButton>("ramanShiftButton"), true, "拉曼位移(cm-1)");
        d.setChecked(d.widget<QGroupBox>("findPeakBox"), true, "标峰");
        d.single("a Raman spectrum for the library");

        d.press(d.action("addToDatabaseAct", "加入数据库"));
        dialog = d.window->addToBaseDialog();
        expect("加入数据库", "the dialog shown with the record's two curves and its peaks",
               [&] {
                   // The null test comes first because the later terms dereference the dialog. A
                   // timer id of 0 means peak detection has finished, so the row count is final;
                   // at least three rows leave two or more after the deletion.
                   return dialog && dialog->isVisible() && dialog->detectionTimerId() == 0
                          && AddToBaseDialogProbe::plot(*dialog)->graphCount() == 2 && AddToBaseDialogProbe::peakTable(*dialog)->rowCount() >= 3;
               },
               [&] {
                   return dialog ? QString("%1, %2 curves, %3 peak rows, detection %4")
                                       .arg(dialog->isVisible() ? "shown" : "hidden")
                                       .arg(AddToBaseDialogProbe::plot(*dialog)->graphCount())
                                       .arg(AddToBaseDialogProbe::peakTable(*dialog)->rowCount())
                                       .arg(dialog->detectionTimerId() ? "pending" : "done")
                                 : QString("no dialog");
               });
        // Read only after detection is done; both the table check and the stored row are later
        // measured against this count.
        peaks = AddToBaseDialogProbe::peakTable(*dialog)->rowCount();
        s["record"] = AddToBaseDialogProbe::nameEdit(*dialog)->text();
        s["peaks"] = shiftColumn(AddToBaseDialogProbe::peakTable(*dialog)).join(" ");
        d.screenshot("add-to-library");
    });

    d.step("删除所选谱峰 and 确定: the spectrum stored in the Raman library", [&](QJsonObject &s) {
        if (!dialog || !dialog->isVisible())
            throw Failure("确定", "the dialog of the step before", "none");
        // The weakest-looking last row goes; the 1001 cm-1 line stays.
        int last = peaks - 1;
        // The script needs a peak within 3 of 1001, so a last row between 995 and 1007 is spared
        // and row 0 goes instead. A last row of 1001.3 selects row 0; one of 1602 stays selected.
        if (shiftColumn(AddToBaseDialogProbe::peakTable(*dialog)).value(last).toDouble() > 995.0
            && shiftColumn(AddToBaseDialogProbe::peakTable(*dialog)).value(last).toDouble() < 1007.0)
            last = 0;
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the table itself.
        QTest::mouseClick(AddToBaseDialogProbe::peakTable(*dialog)->viewport(), Qt::LeftButton, {},
                          AddToBaseDialogProbe::peakTable(*dialog)->visualItemRect(AddToBaseDialogProbe::peakTable(*dialog)->item(last, 0)).center());
        // Prepared before the button is clicked, because the confirmation is asked during that
        // click.
        d.prompter->answer(QString::fromUtf8("是否删除当前数据"), QMessageBox::Yes);
        QTest::mouseClick(AddToBaseDialogProbe::deletePeaksButton(*dialog), Qt::LeftButton);
        expect("删除所选谱峰", "one peak row fewer", [&] { return AddToBaseDialogProbe::peakTable(*dialog)->rowCount() == peaks - 1; },
               [&] { return QString("%1 rows").arg(AddToBaseDialogProbe::peakTable(*dialog)->rowCount()); });

        // The same name is typed into the dialog and used by the script to look up the row.
        const QString name = QStringLiteral("walk addition");
        typeLibraryEntry(dialog, name);
        d.screenshot("add-to-library-filled");
        // Marks the end of the log, so only boxes shown after this point count as the result of
        // OK.
        const int before = d.prompter->log.size();
        QTest::mouseClick(AddToBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QStringList boxes;
        // Collected once, right after the click; the message must be logged by the time the click
        // returns, whereas the dialog's visibility is read when the condition runs.
        for (int i = before; i < d.prompter->log.size(); ++i)
            boxes << d.prompter->log[i].toObject()["text"].toString();
        expect("确定", "the box \"成功加入数据库当中\" and the dialog hidden",
               [&] { return boxes.contains(QString::fromUtf8("成功加入数据库当中")) && !dialog->isVisible(); },
               [&] { return "boxes \"" + boxes.join("\", \"") + "\", dialog " + (dialog->isVisible() ? "shown" : "hidden"); });
        // Passes the database file, the name and the reduced peak count: five peaks found means
        // four expected in the stored row.
        s["check"] = d.pythonCheck("确定", storedOracle,
                                   {d.window->dbManager(2)->localStore()->filePath(), name, QString::number(peaks - 1)});
    });
}

} // namespace

// Registers the walk when the static object is constructed, before main runs.
static WalkSteps registeredLibraryAdd("50-library-add", &walkLibraryAdd);

} // namespace Walk
