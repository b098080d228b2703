// The library's editors: the window's "增加类别信息" adds a category to the running mode's library,
// and the record editor detects, thins out and writes back the peaks of a library spectrum.
#include "AddCategoryDialogProbe.h"
#include "WalkDriver.h"
#include "ModifyBaseDialogProbe.h"
#include "WalkLibrary.h"

#include "ui/library/AddCategoryDialog.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "ui/library/ModifyBaseDialog.h"
#include "ui/widgets/Toast.h"

#include <QDialogButtonBox>
#include <QTableWidget>
#include <QTextEdit>

#include <cmath>
#include <memory>

namespace Walk {
namespace {

// Asks for exactly one row of the name in argv[2], with the description the step types and an id
// above 6. A second category of that name in the file fails the check as well.
const char *const categoryOracle = R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
rows = db.execute('select id, name, desc from category where name = ?', (sys.argv[2],)).fetchall()
ok = len(rows) == 1 and rows[0][1] == sys.argv[2] and rows[0][2] == 'added by the walk' and rows[0][0] > 6
print(('ok ' if ok else '') + 'rows %r' % (rows,))
)";

// The two blobs are unpacked as big-endian, eight bytes for a shift and four for an index. Both
// must hold argv[3] entries, and each shift must equal 200 plus its index, as the step's axis
// starts at 200 and rises by 1: index 300 belongs to 500 cm-1.
const char *const peaksOracle = R"(
import sqlite3, struct, sys
db = sqlite3.connect(sys.argv[1])
s, k = db.execute('select peakshift, peakrshitidx from spectra where id = ?', (int(sys.argv[2]),)).fetchone()
shifts = struct.unpack('>%dd' % (len(s) // 8), s); idx = struct.unpack('>%di' % (len(k) // 4), k)
want = int(sys.argv[3])
ok = len(shifts) == want and len(idx) == want and all(abs(v - (200 + i)) < 1e-9 for v, i in zip(shifts, idx))
print(('ok ' if ok else '') + '%d peaks stored at %s' % (len(shifts), ', '.join('%g' % v for v in shifts)))
)";

// The two steps do not depend on each other. Each fetches the library and tests it again, so
// either can run when the other has failed.
void walkLibraryEditors(Driver &d)
{
    d.step("增加类别信息: the category editor adds a category", [&](QJsonObject &s) {
        DbManager *library = d.window->dbManager(2);
        if (!library || library->mode() != 1 || !library->localStore())
            throw Unavailable("the running mode's library is not the local file");
        const QString name = QStringLiteral("walk category");
        bool found = false;
        // With both at -1 the test after == before + 1 is false, so a dialog that was never
        // reached cannot pass for one that gained a row.
        int before = -1, after = -1;
        QString first;
        // Has to be scheduled before the press below, because the modal dialog keeps that call
        // from returning. The timer then fires inside the dialog's own event loop, and the
        // captured locals are still alive since the step is waiting in the press.
        QTimer::singleShot(200, [&] {
            auto *dialog = qobject_cast<AddCategoryDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            found = true;
            before = AddCategoryDialogProbe::table(*dialog)->rowCount();
            QTest::keyClicks(AddCategoryDialogProbe::nameEdit(*dialog), name);
            QTest::keyClicks(AddCategoryDialogProbe::descriptionEdit(*dialog), "added by the walk");
            QTest::mouseClick(AddCategoryDialogProbe::addButton(*dialog), Qt::LeftButton);
            after = AddCategoryDialogProbe::table(*dialog)->rowCount();
            first = AddCategoryDialogProbe::table(*dialog)->item(0, 0) ? AddCategoryDialogProbe::table(*dialog)->item(0, 0)->text() : QString();
            // The new category is expected in the first row, so the table is scrolled there and
            // repainted at once for the picture to show it.
            AddCategoryDialogProbe::table(*dialog)->scrollToTop();
            dialog->repaint();
            d.screenshot("category-editor");
            // Closing the dialog ends its event loop, which lets the press that opened it return
            // and the step go on to its checks.
            QTest::mouseClick(AddCategoryDialogProbe::closeButton(*dialog), Qt::LeftButton);
        });
        d.press(d.action("addCategoryAct", "增加类别信息"));
        expect("增加类别信息", "the category editor, one row more, the new category first",
               [&] { return found && after == before + 1 && first == name; },
               [&] { return QString("editor %1, rows %2 then %3, first \"%4\"").arg(found ? "shown" : "not shown").arg(before).arg(after).arg(first); });
        // The checks above read only the editor's table; this one confirms that the category
        // reached the library file.
        s["check"] = d.pythonCheck("增加类别信息", categoryOracle, {library->localStore()->filePath(), name});
    });

    d.step("the record editor: peaks detected, one deleted, written back", [&](QJsonObject &s) {
        // The library browser opens this editor for a row; here it is opened on a spectrum the
        // step stores itself, so the walk does not depend on the library's contents.
        DbManager *library = d.window->dbManager(2);
        if (!library || library->mode() != 1 || !library->localStore())
            throw Unavailable("the running mode's library is not the local file");
        QVector<double> x, y;
        for (int i = 0; i < 1601; ++i) {
            x << 200.0 + i;
            // A baseline rising from 60 at the first point to 92 at the last, so the peaks stand
            // on a slope and not on a flat line.
            double v = 60.0 + 0.02 * i;
            // The centres are compared with the index, not with the shift, so the lines stand at
            // 500, 900 and 1400 cm-1. At i = 300 the value is 60 + 6 + 1500 = 1566.
            for (double c : {300.0, 700.0, 1200.0})
                v += 1500.0 * std::exp(-0.5 * std::pow((i - c) / 6.0, 2));
            y << v;
        }
        QVariantMap r;
        r["name"] = "walk spectrum";
        r["cateid"] = -1;
        r["laserlength"] = 0.0;
        r["orglength"] = x.size();
        // Unlike the browser walk's spectrum, both axes hold the same shift values here, and the
        // peaks check relies on that axis of 200 + i.
        r["orgwavelength"] = storedDoubles(x);
        r["orgintensity"] = storedDoubles(y);
        r["prelength"] = x.size();
        r["prewavelength"] = storedDoubles(x);
        r["preintensity"] = storedDoubles(y);
        r["createdate"] = r["modifydate"] = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
        if (!library->insertSpectrum(r))
            throw Failure("storing a spectrum", "the spectrum stored", library->lastErrorText());
        // The spectrum just stored is taken to be the one with the highest id. An empty answer
        // gives 0 through the default values instead of failing here.
        const QList<QVariantMap> ids = library->query("select max(id) as id from spectra");
        const int id = ids.value(0).value("id").toInt();
        QVariantMap row;
        // The query above returns only the id, while the editor takes the whole record, so the row
        // is looked up among all spectra. It stays empty when no id matches.
        for (const QVariantMap &entry : library->getAllSpectra())
            if (entry.value("id").toInt() == id)
                row = entry;

        // Owned by the step, so the editor is destroyed also when a failure is thrown before the
        // close at the end.
        auto editor = std::make_unique<ModifyBaseDialog>(*d.window);
        editor->setRecord(row);
        // Shown without a modal loop, so the step can go on driving it directly and needs no timer
        // as the category dialog does.
        editor->show();
        ModifyBaseDialogProbe::snrEdit(*editor)->setText("1");
        QTest::mouseClick(ModifyBaseDialogProbe::detectButton(*editor), Qt::LeftButton);
        // Kept as the reference for the rest of the step: deleting one peak must leave detected -
        // 1, in the table and later in the file.
        const int detected = ModifyBaseDialogProbe::peakTable(*editor)->rowCount();
        // Three lines were built in, but further small peaks are accepted, as the later counts are
        // relative to what was found.
        expect("谱峰检测", "at least the three peaks in the table", [&] { return detected >= 3; },
               [&] { return QString("%1 rows").arg(detected); });
        d.screenshot("record-editor");
        // The delete button works on the selected row, so the selection and the prompter's answer
        // must both be in place before the click.
        ModifyBaseDialogProbe::peakTable(*editor)->selectRow(0);
        d.prompter->answer(QString::fromUtf8("是否确认删除当前数据"), QMessageBox::Yes);
        QTest::mouseClick(ModifyBaseDialogProbe::deleteButton(*editor), Qt::LeftButton);
        expect("删除谱峰", "one row fewer", [&] { return ModifyBaseDialogProbe::peakTable(*editor)->rowCount() == detected - 1; },
               [&] { return QString("%1 rows").arg(ModifyBaseDialogProbe::peakTable(*editor)->rowCount()); });
        QTest::mouseClick(ModifyBaseDialogProbe::buttonBox(*editor)->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QStringList told;
        // The step holds no pointer to the toast, so it is searched among all widgets of the
        // application. Other toasts may still exist, hence the test for containing the text and
        // not for being the only one.
        for (QWidget *w : QApplication::allWidgets())
            if (auto *toast = qobject_cast<Toast *>(w))
                told << toast->label()->text();
        expect("修改", "the toast \"修改成功\"", [&] { return told.contains(QString::fromUtf8("修改成功")); },
               [&] { return "toasts \"" + told.join("\", \"") + "\""; });
        // The id picks out the step's own spectrum, and the expected count is the number detected
        // less the deleted one, for the shifts and for the indices.
        s["check"] = d.pythonCheck("修改", peaksOracle,
                                   {library->localStore()->filePath(), QString::number(id), QString::number(detected - 1)});
        editor->close();
    });
}

} // namespace

// Registers the walk while static objects are constructed; no other line in this file refers to
// walkLibraryEditors.
static WalkSteps registeredLibraryEditors("40-library-editors", &walkLibraryEditors);

} // namespace Walk
