// The page "高光谱" in the real window: the three-axis stage places it, a scan group in the record
// store and the record tree becomes the map through the plot's x selection, and a Python controller
// on 127.0.0.1 receives the map image (request 38), its size read from the image's own header.
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "MainWindowFixture.h"
#include "remote/RemoteManager.h"
#include "RemoteTestSupport.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "remote/TcpServer.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/imaging/WidgetGrayPreview.h"
#include "app/WorkbenchCodes.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include "ui/plots/QcpInclude.h"
#include <QTreeWidgetItem>

#include <iterator>
#include "MainWindowProbe.h"

namespace {

// Builds a small synthetic scan whose intensities encode row, column and sample index, then checks
// the map made from it. One test goes through the plot selection, the typed position and a click
// on the preview; the other sends map requests from a remote peer and inspects the replies. Both
// open the window with the stage type already stored and feed the scan through the data source and
// the record tree. Since a cell's value follows from its position by a formula, expected values
// can be worked out by hand.
constexpr int rows = 3;
// Differs from the row count, so a map with the two exchanged fails the size and cell checks.
constexpr int columns = 4;

// The point at (row, column) holds 10 · (4 (row − 1) + column) + i at sample i of the axis
// 100, 110, …, 140, so the intensity at 125 is that + 2.
SpectrumArraySet pointArrays(double level)
{
    SpectrumArraySet a;
    for (int i = 0; i < 5; ++i) {
        const double x = 100 + 10 * i;
        // The same x goes into the wavelength, Raman-shift and wavenumber axes, so a selected
        // position means the same sample whichever axis is in force.
        a.wavelengths.append(x);
        a.processedWavelengths.append(x);
        a.ramanShifts.append(x);
        a.processedRamanShifts.append(x);
        a.wavenumbers.append(x);
        a.processedWavenumbers.append(x);
        // The four intensity arrays are alike and the dark ones are zero, so the expected map
        // values do not depend on which of them the map is made from.
        for (QVector<double> *y : {&a.rawSpectra, &a.darkSubtractedSpectra, &a.resampledSpectra, &a.processedSpectra})
            y->append(level + i);
        a.darkSpectra.append(0);
        a.resampledDarkSpectra.append(0);
    }
    return a;
}

class HyperspectralMapWindowTest : public MainWindowTest
{
protected:
    MainWindow *openWithStage()
    {
        // Stored before open(), so the window already finds the stage type and the x axis when it
        // places its pages.
        store->setMotorAxisType(MOTOR_AXIS_MICROSCOPE);
        store->setXAxisType(1);
        return open();
    }
    // The scan as the stage leaves it: the group record and item, the first point's item, the points.
    QUuid addScan(const QString &name)
    {
        // The group record is its own group: its id and group id are the same. The points below
        // have ids of their own and share only the group id.
        const QUuid group = QUuid::createUuid();
        SpectrumRecord g;
        g[RecordKey::Id] = group;
        g[RecordKey::GroupId] = group;
        g[RecordKey::Name] = name;
        // The group carries a spectrum at level 0, below the levels 10 to 120 of the twelve
        // points, so it cannot be mistaken for one of them in the map.
        panelsOf(window).dataSource->append(pointArrays(0), g);
        QTreeWidgetItem *item = panelsOf(window).dataSourcePanel->addSpectrumItem(g, false);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                SpectrumRecord p;
                p[RecordKey::Id] = QUuid::createUuid();
                p[RecordKey::GroupId] = group;
                // The name counts columns from 0 but rows from 1, unlike the Row and Column
                // fields, which both count from 1. The point at row 2, column 3 is therefore
                // "DATA-X2-Y2".
                p[RecordKey::Name] = QString("DATA-X%1-Y%2").arg(c - 1).arg(r);
                p[RecordKey::Row] = QString::number(r);
                p[RecordKey::Column] = QString::number(c);
                panelsOf(window).dataSource->append(pointArrays(10.0 * (columns * (r - 1) + c)), p);
                // The other eleven points are put into the data source only and get no tree item
                // here.
                if (r == 1 && c == 1)
                    panelsOf(window).dataSourcePanel->addDataItem(item, p, Qt::Checked, "1", "1");
            }
        return group;
    }
};

QJsonObject mapRequest(int imgType, int calcMode, int startPos, int endPos, int colorRange, int display, int customMin,
                       int customMax, int smoothRange, int smoothLevel)
{
    // Ten plain ints in the order of the message's fields: the compiler cannot notice two
    // exchanged arguments, so compare a call with this list when changing it.
    return QJsonObject{{"op", "send"},
                       {"id", 38},
                       {"msg", "GetHyperspectralImgReq"},
                       {"fields", QJsonObject{{"imgType", imgType},
                                              {"calcMode", calcMode},
                                              {"startPos", startPos},
                                              {"endPos", endPos},
                                              {"colorRange", colorRange},
                                              {"display", display},
                                              {"customMinColorValue", customMin},
                                              {"customMaxColorValue", customMax},
                                              {"smoothRange", smoothRange},
                                              {"smoothLevel", smoothLevel}}}};
}

// The format and size an image's header gives: PNG's IHDR, JPEG's first start-of-frame.
const char *const headerSize = R"(
import sys, struct
data = bytes.fromhex(open(sys.argv[1]).read().strip())
if data[:8] == b'\x89PNG\r\n\x1a\n':
    w, h = struct.unpack('>II', data[16:24]); print('PNG', w, h); sys.exit(0)
if data[:2] == b'\xff\xd8':
    i = 2
    while i < len(data):
        marker, length = data[i + 1], struct.unpack('>H', data[i + 2:i + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            h, w = struct.unpack('>HH', data[i + 5:i + 9]); print('JPEG', w, h); sys.exit(0)
        i += 2 + length
print('unknown 0 0')
)";

} // namespace

TEST_F(HyperspectralMapWindowTest, ThePlotSelectionBuildsTheMapOfTheCurrentScan)
{
    MainWindow *w = openWithStage();
    // The page must be among the tabs before its title is asked for; indexOf gives -1 otherwise.
    ASSERT_GE(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).widgetGray), 0);
    EXPECT_EQ(panelsOf(w).rightTabWidget->tabText(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).widgetGray)), "高光谱");
    addScan("显微图谱-100000");
    panelsOf(w).dataSourcePanel->setCurrentItemByName("显微图谱-100000");
    ASSERT_GE(panelsOf(w).dataSourcePanel->currentItemChildCount(), 3);

    // Selecting a position in the plot is enough to build the map; no button of the page is
    // pressed before the map is read.
    w->visualizePanel()->setSelectedX(125, 0);
    const HyperspectralMap::MapResult &map = panelsOf(w).widgetGray->lastMap();
    ASSERT_TRUE(map.made);
    EXPECT_EQ(map.rows, rows);
    EXPECT_EQ(map.columns, columns);
    // Values lie row by row. Index 1 · 4 + 2 = 6 is the point at row 2, column 3 with level 70,
    // and 125 lies between the samples at 120 and 130; the lower one is expected, so the cell
    // holds 72.
    EXPECT_EQ(map.values[1 * columns + 2], 10.0 * (columns + 3) + 2);
    EXPECT_EQ(panelsOf(w).widgetGray->findChild<QLineEdit *>("positionEdit")->text(), "125");

    // "显示灰度图" goes the same way, from the typed position.
    panelsOf(w).widgetGray->findChild<QLineEdit *>("positionEdit")->setText("135");
    panelsOf(w).widgetGray->gotoShiftFunc();
    // At 135 the sample at 130 counts, so the first point with level 10 gives 13.
    EXPECT_EQ(panelsOf(w).widgetGray->lastMap().values[0], 10.0 + 3);
    // The typed position travels back to the plot, so page and plot agree on the selection.
    EXPECT_EQ(w->visualizePanel()->selectedPosition(), 135.0);

    // A release over the preview reaches the page through the window's scroll area: row 2,
    // column 3 holds 10 · (4 + 3) + 3 at 135.
    panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).widgetGray);
    WidgetGrayPreview *preview = panelsOf(w).widgetGray->previewLabel();
    // Aims at the middle of the cell: 2.5 of 4 columns and 1.5 of 3 rows. Scaling or rounding by a
    // pixel then cannot move the click into a neighbouring cell.
    const QPointF cell(preview->width() * 2.5 / columns, preview->height() * 1.5 / rows);
    QMouseEvent release(QEvent::MouseButtonRelease, cell, preview->mapToGlobal(cell.toPoint()), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &release);
    EXPECT_EQ(panelsOf(w).widgetGray->findChild<QLineEdit *>("valueEdit")->text(), "73");
    QCustomPlot *plot = w->visualizePanel()->plotterCanvas();
    // The click leaves just the clicked point's spectrum in the plot.
    ASSERT_EQ(plot->graphCount(), 1);
    EXPECT_EQ(plot->graph(0)->name(), "DATA-X2-Y2");
}

TEST_F(HyperspectralMapWindowTest, AControllerReceivesTheMapImage)
{
    MainWindow *w = openWithStage();
    RemoteManager *remote = &MainWindowProbe(w).remoteManager();
    // Port 0 lets the system choose a free port, which is read back for the peer.
    ASSERT_TRUE(remote->startListen(0));
    const quint16 port = remote->tcpServer()->serverPort();
    const QJsonObject read{{"op", "read"}};

    // Before any scan: the black 5 × 5 image.
    {
        // This peer lives in its own block and is gone before the second one connects.
        RemoteTest::PythonPeer peer;
        ASSERT_TRUE(peer.startClient(port, QJsonArray{QJsonObject{{"op", "connect"}},
                                                      mapRequest(0, 0, 125, 0, 0, 0, 0, 0, 1, 1), read}));
        ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
        const QList<QJsonObject> frames = peer.eventsOf("frame");
        // Checked before the first frame is taken out by index.
        ASSERT_EQ(frames.size(), 1);
        const QJsonObject f = frames[0].value("fields").toObject();
        EXPECT_EQ(f.value("width").toInt(), 5);
        EXPECT_EQ(f.value("height").toInt(), 5);
    }

    addScan("显微图谱-110000");
    // Another record made current afterwards: the request makes the newest scan current itself.
    panelsOf(w).dataSourcePanel->selectFirstOnly();
    struct Case
    {
        const char *name;
        QJsonObject request;
        const char *format;
    } cases[] = {
        {"automatic, peak intensity, PNG", mapRequest(0, 0, 125, 0, 0, 0, 0, 0, 1, 1), "PNG"},
        {"maximised, JPEG", mapRequest(1, 0, 125, 0, 1, 1, 0, 0, 0, 0), "JPEG"},
        {"custom, smoothed 3 x 3", mapRequest(0, 0, 125, 0, 2, 2, 20, 100, 2, 2), "PNG"},
        {"peak area, JPEG", mapRequest(1, 1, 105, 140, 4, 0, 0, 0, 1, 1), "JPEG"},
    };
    // One connection carries all four requests, each followed by a read, so the replies arrive in
    // the order of the table and can be matched by index.
    QJsonArray steps{QJsonObject{{"op", "connect"}}};
    for (const Case &c : cases)
        steps << c.request << read;
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const QList<QJsonObject> frames = peer.eventsOf("frame");
    ASSERT_EQ(frames.size(), int(std::size(cases)));
    // With a scan present the image takes the size of the preview label, no longer the 5 by 5 of
    // the first reply.
    const QSize preview = panelsOf(w).widgetGray->previewLabel()->size();
    const QString dir = TestSupport::makeTempDir("mapreply");
    for (int i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(frames[i].value("id").toInt(), 38);
        const QJsonObject f = frames[i].value("fields").toObject();
        EXPECT_EQ(f.value("width").toInt(), preview.width());
        EXPECT_EQ(f.value("height").toInt(), preview.height());
        QFile hex(dir + QString("/reply%1.hex").arg(i));
        ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
        // The image bytes stay hexadecimal text in the file; the Python script turns them back
        // into bytes itself.
        hex.write(f.value("imgData").toObject().value("hex").toString().toLatin1());
        hex.close();
        const QString header = TestSupport::runPython(headerSize, {hex.fileName()}).trimmed();
        EXPECT_EQ(header, QString("%1 %2 %3").arg(cases[i].format).arg(preview.width()).arg(preview.height()));
    }
    EXPECT_EQ(panelsOf(w).dataSourcePanel->getCurrentItemText(), "显微图谱-110000");
    // What is left on the page comes from the last request, whose colour range is 4 and which
    // asked for the peak area. Reordering the table changes this check and the next.
    EXPECT_EQ(panelsOf(w).widgetGray->findChild<QComboBox *>("colourCombo")->currentIndex(), 4);
    // Peak area over (105, 140] of the first point (level 10): 22.5 · 10 + 100.
    EXPECT_DOUBLE_EQ(panelsOf(w).widgetGray->lastMap().values[0], 325.0);
    // 4 columns to 3 rows, about 1.333. The cast comes before the division because 4 / 3 in
    // integers would be 1.
    EXPECT_DOUBLE_EQ(WidgetGrayPreview::mapAspectRatio(), double(columns) / rows);
}
