// The page "高光谱": with the three-axis stage chosen, a grid scan of the spectra the walk has
// acquired becomes the current record; the map is built from the plot position, a point picked on
// it, and the map saved as an image and its values as CSV, both read back by Python.
#include "../WalkDriver.h"

#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/imaging/WidgetGrayPreview.h"

#include <QTreeWidget>
#include "MainWindowProbe.h"

namespace Walk {
namespace {

// Takes one acquired spectrum, builds a small grid of scaled copies of it in the data source, and
// drives the map page over that grid with real clicks and typing. The steps depend on each other
// in order: the scan step fills the file-level scan, the map step sets position, and the click and
// save steps recompute their expected values from both. Points are found by offset from the group
// record, so the store must keep them right behind it in row order. The grid size also appears as
// literals (12 values, index 11, and 3 rows of 5 cells in the Python check), which must change
// along with these constants.
constexpr int scanRows = 3;
constexpr int scanColumns = 4;

// The map's cells and values against the scan the walk made: every cell's value is the point's
// intensity at the sample before the position, the CSV one grid row a line.
const char *const exportOracle = R"(
import sys, csv, struct
png, csvPath, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
expected = [float(v) for v in sys.argv[5].split(';')]
data = open(png, 'rb').read()
if data[:8] != b'\x89PNG\r\n\x1a\n':
    print('not a PNG'); sys.exit(0)
pw, ph = struct.unpack('>II', data[16:24])
rows = list(csv.reader(open(csvPath, encoding='utf-8')))
values = [float(v) for row in rows for v in row if v != '']
shape = [len(r) for r in rows]
ok = (pw, ph) == (w, h) and len(rows) == 3 and all(n == 5 for n in shape) and \
     all(abs(a - b) <= 1e-5 * max(1.0, abs(b)) for a, b in zip(values, expected)) and len(values) == len(expected)
print(('ok ' if ok else '') + 'PNG %dx%d (preview %dx%d), CSV rows %s, %d values' % (pw, ph, w, h, shape, len(values)))
)";

// What the later steps need to find the scan again: the group id locates its records in the store.
struct Scan
{
    QUuid group;
    QStringList names;
    QVector<double> levels;
};
// Shared by the steps below, since each step is a separate lambda.
Scan scan;
// Holds the typed text parsed back, not the exact axis value, so the expected values use the same
// number the page was given.
double position = 0.0;

// The intensity of the sample before x, as the map takes it.
double sampleBefore(const QVector<double> &x, const QVector<double> &y, double at)
{
    // The interval is open below and closed above. With x = 500, 501, 502, a position of 501 gives
    // y[0] and 501.5 gives y[1], while 500 has no sample before it.
    for (int c = 0; c + 1 < x.size() && c < y.size(); ++c)
        if (x[c] < at && at <= x[c + 1])
            return y[c];
    // NaN equals nothing, so a position off the axis makes the Python comparison fail instead of
    // passing by chance.
    return qQNaN();
}

} // namespace

void walkHyperspectralMap(Driver &d)
{
    d.step("hyperspectral map: the three-axis stage brings the page", [&](QJsonObject &s) {
        // The action is a toggle, so it is pressed only when unchecked; a second press would
        // switch the stage off.
        QAction *stage = d.action("microscopeRunningModeAct", "开启三轴显微移动平台");
        if (!stage->isChecked())
            d.press(stage);
        QTabWidget *right = panelsOf(d.window).rightTabWidget;
        expect("开启三轴显微移动平台", "the right tab \"高光谱\"",
               [&] { return right->indexOf(panelsOf(d.window).widgetGray) >= 0; },
               [&] { return QString("%1 right tabs").arg(right->count()); });
        // Must follow the check above, because a tab widget can only select a page it already
        // contains.
        right->setCurrentWidget(panelsOf(d.window).widgetGray);
        s["tab"] = right->tabText(right->currentIndex());
    });

    d.step("hyperspectral map: a 3 x 4 scan of the acquired spectrum becomes the current record", [&](QJsonObject &s) {
        DataSource *store = panelsOf(d.window).dataSource;
        if (store->count() == 0)
            throw Failure("taking a spectrum for the scan", "an acquired record", "none");
        // A local object rather than a reference into the store, which the appends below enlarge.
        const SpectrumArraySet base = store->arraysAt(0);
        if (base.processedSpectra.size() < 2)
            throw Failure("taking a spectrum for the scan", "a processed spectrum", "none");
        // Clears the names of an earlier run, so the reported point count covers this scan alone.
        scan = Scan();
        scan.group = QUuid::createUuid();
        SpectrumRecord group;
        group[RecordKey::Id] = scan.group;
        // The group record carries its own id as group id; the points get ids of their own and
        // share this one.
        group[RecordKey::GroupId] = scan.group;
        group[RecordKey::Name] = QStringLiteral("显微图谱-walk");
        // The group goes in before its points, because later steps take its index plus one as the
        // first point.
        store->append(base, group);
        QTreeWidgetItem *item = panelsOf(d.window).dataSourcePanel->addSpectrumItem(group, false);
        // Columns run fastest, so point (r, c) lies at offset (r - 1) * 4 + (c - 1). The factors
        // rise from 0.5 at offset 0 to 1.6 at offset 11, giving every cell a different value.
        for (int r = 1; r <= scanRows; ++r)
            for (int c = 1; c <= scanColumns; ++c) {
                // Each point the acquired spectrum scaled by its own factor.
                const double factor = 0.5 + 0.1 * ((r - 1) * scanColumns + (c - 1));
                // A fresh copy for each point; scaling base itself would multiply the factors
                // together.
                SpectrumArraySet a = base;
                // All three intensity arrays get the same factor, so they stay consistent with one
                // another within a point.
                for (double &v : a.processedSpectra)
                    v *= factor;
                for (double &v : a.rawSpectra)
                    v *= factor;
                for (double &v : a.darkSubtractedSpectra)
                    v *= factor;
                SpectrumRecord point;
                point[RecordKey::Id] = QUuid::createUuid();
                point[RecordKey::GroupId] = scan.group;
                // X counts from 0 and Y from 1, so row 2, column 3 is named X2-Y2.
                point[RecordKey::Name] = QString("DATA-walk-X%1-Y%2").arg(c - 1).arg(r);
                point[RecordKey::Row] = QString::number(r);
                point[RecordKey::Column] = QString::number(c);
                store->append(a, point);
                // Only the first point is given a tree item here; this loop puts the other eleven
                // in the store alone.
                if (r == 1 && c == 1)
                    panelsOf(d.window).dataSourcePanel->addDataItem(item, point, Qt::Checked, "1", "1");
                scan.names << point.value(RecordKey::Name).toString();
            }
        panelsOf(d.window).dataSourcePanel->setCurrentItemByName(QStringLiteral("显微图谱-walk"));
        expect("making the scan current", "a current item with three children",
               [&] { return panelsOf(d.window).dataSourcePanel->currentItemChildCount() >= 3; },
               [&] { return QString("%1 children").arg(panelsOf(d.window).dataSourcePanel->currentItemChildCount()); });
        s["points"] = scan.names.size();
    });

    d.step("hyperspectral map: \"显示灰度图\" maps the intensity at the typed position", [&](QJsonObject &s) {
        WidgetGray *page = panelsOf(d.window).widgetGray;
        QVector<double> x;
        QVector<double> y;
        d.displayed(panelsOf(d.window).dataSource->indexOfId(scan.group) + 1, &x, &y);
        // With three or more samples the middle one has a neighbour on both sides, which leaves
        // room for the rounding of the typed text.
        if (x.size() < 3)
            throw Failure("reading the first point", "its displayed axis", "none");
        // The position as typed, so the walk reads the same sample as the page.
        const QString typed = QString::number(x[x.size() / 2], 'g', 6);
        // Six digits can move the position into another interval: between samples 1001.2312 and
        // 1001.2345, the latter is typed as 1001.23, which lies below both.
        position = typed.toDouble();
        d.typeInto(page->findChild<QLineEdit *>("positionEdit"), typed);
        QTest::mouseClick(page->findChild<QPushButton *>("shiftButton"), Qt::LeftButton);
        WidgetGrayPreview *preview = page->previewLabel();
        expect("显示灰度图", "a 3 x 4 map at the preview's size and aspect",
               [&] {
                   const auto &map = page->lastMap();
                   // The height may differ by one pixel from the integer division: a width of 401
                   // gives 300, so 299 to 301 pass.
                   return map.made && map.rows == scanRows && map.columns == scanColumns && map.valueCount == 12
                          && preview->image().size() == preview->size()
                          && qAbs(preview->height() - preview->width() * 3 / 4) <= 1;
               },
               [&] {
                   return QString("%1 x %2, %3 values, image %4 x %5, preview %6 x %7")
                       .arg(page->lastMap().rows).arg(page->lastMap().columns).arg(page->lastMap().valueCount)
                       .arg(preview->image().width()).arg(preview->image().height())
                       .arg(preview->width()).arg(preview->height());
               });
        // The automatic scale: the first point (smallest factor) lowest, the last highest.
        expect("the scale labels", "the extremes of the scan",
               [&] { return page->lastMap().indices.value(0) == 0 && page->lastMap().indices.value(11) == 255; },
               [&] { return QString("indices %1 … %2").arg(page->lastMap().indices.value(0)).arg(page->lastMap().indices.value(11)); });
        s["position"] = position;
        s["maximumLabel"] = page->findChild<QLabel *>("maximumLabel")->text();
        s["minimumLabel"] = page->findChild<QLabel *>("minimumLabel")->text();
    });

    d.step("hyperspectral map: a click on a cell shows its value and plots that point", [&](QJsonObject &s) {
        WidgetGray *page = panelsOf(d.window).widgetGray;
        WidgetGrayPreview *preview = page->previewLabel();
        // Row 2, column 3: the point named X2-Y2.
        const QPoint at(int(preview->width() * 2.5 / scanColumns), int(preview->height() * 1.5 / scanRows));
        // The point is the middle of the cell, away from its borders: in a 400 x 300 preview it is
        // (250, 150), inside columns 200-300 and rows 100-200.
        QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier, at);
        QVector<double> x;
        QVector<double> y;
        // Skips the group record, one full row of four and two columns: offset 6 in the scan,
        // whose factor is 1.1.
        const int index = panelsOf(d.window).dataSource->indexOfId(scan.group) + 1 + 1 * scanColumns + 2;
        d.displayed(index, &x, &y);
        // Compared as text, so the six-digit format has to match what the page writes into its
        // field.
        const QString expected = QString::number(sampleBefore(x, y, position), 'g', 6);
        QLineEdit *value = page->findChild<QLineEdit *>("valueEdit");
        expect("the click on row 2, column 3", "the value " + expected + " and the curve DATA-walk-X2-Y2",
               [&] {
                   QCustomPlot *plot = MainWindowProbe(d.window).recordLinks().currentPlot();
                   return value->text() == expected && plot && plot->graphCount() == 1
                          && plot->graph(0)->name() == "DATA-walk-X2-Y2";
               },
               [&] {
                   QCustomPlot *plot = MainWindowProbe(d.window).recordLinks().currentPlot();
                   return QString("value %1, %2 graphs, first %3").arg(value->text()).arg(plot ? plot->graphCount() : -1)
                       .arg(plot && plot->graphCount() ? plot->graph(0)->name() : QString());
               });
        s["value"] = value->text();
    });

    d.step("hyperspectral map: \"保存高光谱\" writes the image and the values", [&](QJsonObject &s) {
        WidgetGray *page = panelsOf(d.window).widgetGray;
        const QString png = d.file("hyperspectral-map.png");
        const QString csv = d.file("hyperspectral-map.csv");
        // Old files are removed first, so the check cannot pass on the output of an earlier run.
        QFile::remove(png);
        QFile::remove(csv);
        // The answer has to be in place before the click that asks for a path. Only the image path
        // is given; the CSV is expected beside it under the same base name.
        d.prompter->pathAnswers = QStringList{png};
        QTest::mouseClick(page->findChild<QPushButton *>("saveButton"), Qt::LeftButton);
        QStringList expected;
        const int first = panelsOf(d.window).dataSource->indexOfId(scan.group) + 1;
        // Goes through the points in store order, which is the row-by-row order in which the
        // script reads the CSV cells.
        for (int i = 0; i < scanRows * scanColumns; ++i) {
            QVector<double> x;
            QVector<double> y;
            d.displayed(first + i, &x, &y);
            // Seventeen digits carry a double through text unchanged, leaving the script's
            // tolerance to the CSV: 1e-5 relative above 1, absolute below, so 20000 may be off by
            // 0.2.
            expected << QString::number(sampleBefore(x, y, position), 'g', 17);
        }
        const QSize size = page->previewLabel()->size();
        // The size is compared with the PNG header. The script puts "ok " before its line only if
        // size, shape and values all agree.
        s["python"] = d.pythonCheck("reading the saved map", exportOracle,
                                    {png, csv, QString::number(size.width()), QString::number(size.height()),
                                     expected.join(';')});
    });

    d.step("hyperspectral map: the stage switched off again", [&](QJsonObject &) {
        QAction *stage = d.action("microscopeRunningModeAct", "开启三轴显微移动平台");
        // Pressed only while checked, for the same reason as at the start; this takes the page
        // away again for whatever runs next.
        if (stage->isChecked())
            d.press(stage);
        expect("开启三轴显微移动平台 off", "no tab \"高光谱\"",
               [&] { return panelsOf(d.window).rightTabWidget->indexOf(panelsOf(d.window).widgetGray) < 0; },
               [&] { return QString("still there"); });
    });
}

// Constructed during static initialisation, which registers the walk without a direct call to the
// function.
static WalkSteps registeredHyperspectralMap("55-hyperspectral-map", &walkHyperspectralMap);

} // namespace Walk
