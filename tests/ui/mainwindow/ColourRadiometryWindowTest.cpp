// The colour panel and the flux panel in the window: their tabs, the record page's and the
// device panel's colour path, the flux of mode 31 with the result server, and one radiometric
// measurement of the simulated spectrometer asked for by a Python client.
#include "colorWidgetProbe.h"
#include "measurement/MeasurementStack.h"
#include "TcpServerRadiaProbe.h"
#include "ChildWidget.h"
#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/widgets/WrappingComboBox.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "MainWindowFixture.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "colour/radiometry/RadiaResultServer.h"
#include "ui/colour/RadiationCoef.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "ui/colour/TcpServerRadia.h"
#include "ui/colour/colorWidget.h"

#include <QComboBox>
#include <QCheckBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include "MainWindowProbe.h"

namespace {

// Φv of a spectrum as scipy's natural cubic spline and the CIE 1931 ȳ of tests/data give it
// (x and y files of one number a line), printed with six significant digits.
const char *const luminousFluxOracle = R"(
import sys, numpy as np
from scipy.interpolate import CubicSpline
x = np.loadtxt(sys.argv[1]); y = np.loadtxt(sys.argv[2])
t = np.loadtxt(sys.argv[3], delimiter=',', skiprows=1)
nm, V = t[:, 0], t[:, 2]
keep = (nm >= 360) & (nm <= 830)
nm, V = nm[keep], V[keep]
s = CubicSpline(x, y, bc_type='natural')(nm)
s[(nm < x[0]) | (nm > x[-1])] = 0.0
print('%.6g %.6g' % (s.sum(), 683.0 * (s * V).sum()))
)";

QStringList oracleFlux(const QVector<double> &x, const QVector<double> &y)
{
    const QString dir = TestSupport::makeTempDir("flux");
    const QString xs = TestSupport::writeNumbers(dir + "/x.txt", std::vector<double>(x.begin(), x.end()));
    const QString ys = TestSupport::writeNumbers(dir + "/y.txt", std::vector<double>(y.begin(), y.end()));
    bool ok = false;
    const QString out = TestSupport::runPython(
        luminousFluxOracle, {xs, ys, TestSupport::testDataDir() + "/cie/cie1931_2deg_cmf_1nm.csv"}, &ok);
    return ok ? out.split(QRegExp("\\s+"), Qt::SkipEmptyParts) : QStringList();
}

// Two equal maxima (at 520 and 640 nm) over a smooth hump, 300 … 900 nm every 2 nm.
void twoPeaks(QVector<double> *x, QVector<double> *y)
{
    for (int nm = 300; nm <= 900; nm += 2) {
        x->append(nm);
        const double hump = std::exp(-std::pow((nm - 580.0) / 120.0, 2));
        y->append(nm == 520 || nm == 640 ? 5.0 : 3.0 * hump);
    }
}

class ColourRadiometryWindowTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        client.reset();
        MainWindowTest::TearDown();
    }

    MainWindow *openIdle(int mode)
    {
        store->setRunningMode(mode);
        MainWindow *w = open();
        EXPECT_TRUE(waitFor([&] { return !panelsOf(w).devicePanel->session().status().acquisitionRunning(); }));
        return w;
    }

    // Starts the result server on a free port with a counting acquisition, and connects a client.
    void connectServer(MainWindow *w)
    {
        TcpServerRadia *controls = panelsOf(w).radiationCoef->server();
        server = controls->protocol();
        server->setRequestHost(&counting);
        TcpServerRadiaProbe::portEdit(*controls)->setText("0");
        TcpServerRadiaProbe::connectButton(*controls)->click();
        ASSERT_TRUE(server->isListening());
        client = std::make_unique<QTcpSocket>();
        client->connectToHost(QHostAddress::LocalHost, server->listeningPort());
        ASSERT_TRUE(waitFor([&] { return server->acceptedConnections == 1; }));
    }

    void request()
    {
        const qint64 before = server->bytesReceived;
        client->write("getRadiaData");
        client->flush();
        ASSERT_TRUE(waitFor([&] { return server->bytesReceived == before + 12; }));
        QCoreApplication::processEvents();
    }

    QByteArray reply(int bytes)
    {
        EXPECT_TRUE(waitFor([&] { return client->bytesAvailable() >= bytes; }));
        return client->readAll();
    }

    // A radiometric calibration under which the irradiance of a spectrum is its counts: the
    // irradiance is (counts - dark) / integration time x factor, so every factor is the
    // integration time the computation reads, over a saved radiometry dark of zeros. Before the
    // device is opened its pixel count is not known (pixels < 1): one zero then stands for the
    // saved dark, whose presence is what the computation asks for.
    void installCountsCalibration(DevicePanel *panel, int pixels)
    {
        const QString key = childNamed<NoWheelComboBox>(*panel, "deviceCombo")->currentText();
        double t = double(store->getUsIntegration(key));
        if (t <= 0.0) {
            t = 1024.0;
            store->setUsIntegration(quint64(t), key);
        }
        panel->referenceSpectra().radiaCalibrationX = {1.0, 100000.0};
        panel->referenceSpectra().radiaCalibrationY = {t, t};
        panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).dark = QVector<double>(std::max(pixels, 0), 0.0);
        panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).whiteDark = QVector<double>(std::max(pixels, 1), 0.0);
        panel->modeGathering().gatheringDevicesCaptured = false;
    }
    // A spectrum of mode 31 handed to the panel as the thread hands it, under that calibration.
    void finishRadiometric(MainWindow *w, const QVector<double> &x, const QVector<double> &y)
    {
        installCountsCalibration(panelsOf(w).devicePanel, x.size());
        panelsOf(w).devicePanel->measurementStack().takeFrame(x, QVector<double>(x.size(), 0.0), y, CollectThread::TaskSingle);
    }

    QStringList colourTexts() const
    {
        colorWidget *panel = panelsOf(window).colorPanel;
        QStringList texts;
        for (const auto &group : colorWidgetProbe::tripleLabels(*panel))
            for (QLabel *label : group)
                texts << label->text();
        texts << colorWidgetProbe::cctLabel(*panel)->text() << colorWidgetProbe::solarLabel(*panel)->text() << colorWidgetProbe::nameLabel(*panel)->text();
        return texts;
    }

    RadiaResultServer *server = nullptr;
    std::unique_ptr<QTcpSocket> client;
    // Counts the acquisitions the requests start in place of the window's.
    struct CountingHost : RadiaRequestHost
    {
        explicit CountingHost(int &count) : count(count) {}
        void requestAcquisition() override { ++count; }
        int &count;
    };
    int acquisitions = 0;
    CountingHost counting{acquisitions};
};

TEST_F(ColourRadiometryWindowTest, TheColourPanelAndTheFluxPanelTakeTheirTabs)
{
    MainWindow *w = openIdle(RUNNING_MODE_REFLECTION);
    colorWidget *panel = panelsOf(w).colorPanel;
    ASSERT_NE(panel, nullptr);
    // The record page and the device panel evaluate colours on this panel.
    EXPECT_EQ(&MainWindowProbe(w).recordLinks().colourResultPanel(), static_cast<ColourResultPanel *>(panel));
    EXPECT_EQ(panel->minimumWidth(), 200);
    const int colourTab = panelsOf(w).rightTabWidget->indexOf(panel);
    ASSERT_EQ(colourTab, 3);
    EXPECT_EQ(panelsOf(w).rightTabWidget->tabText(colourTab), QString("颜色测量"));
    EXPECT_EQ(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).radiationCoef), -1);
    EXPECT_EQ(panelsOf(w).radiationCoef->minimumWidth(), 280);
    MainWindow::resetInstance();

    w = openIdle(RUNNING_MODE_RADIOMETRY);
    EXPECT_EQ(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).colorPanel), -1);
    ASSERT_EQ(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).radiationCoef), 3);
    EXPECT_EQ(panelsOf(w).rightTabWidget->tabText(3), QString("通量计算"));
    EXPECT_EQ(panelsOf(w).radiationCoef->findChild<QLabel *>("radiantFluxLabel")->text(), QString("0"));
    EXPECT_EQ(TcpServerRadiaProbe::statusLabel(*panelsOf(w).radiationCoef->server())->text(), QString("未连接....."));
}

TEST_F(ColourRadiometryWindowTest, TheRecordPageShowsTheColourOfTheTickedCurrentRecord)
{
    MainWindow *w = openIdle(RUNNING_MODE_REFLECTION);
    colorWidget *panel = panelsOf(w).colorPanel;
    colorWidgetProbe::computeBox(*panel)->click();

    SpectrumArraySet arrays;
    for (double nm = 350; nm <= 800; nm += 2) {
        const double percent = 30.0 + 40.0 * (nm - 350) / 450;
        arrays.wavelengths.append(nm);
        arrays.processedWavelengths.append(nm);
        arrays.processedRamanShifts.append(nm);
        arrays.rawSpectra.append(percent);
        arrays.processedSpectra.append(percent);
        arrays.resampledSpectra.append(percent);
    }
    SpectrumRecord record;
    record[RecordKey::Id] = QUuid::createUuid();
    record[RecordKey::Name] = QString("rising grey");
    panelsOf(w).dataSource->append(arrays, record);
    QTreeWidgetItem *item = panelsOf(w).dataSourcePanel->addSpectrumItem(record, false);
    panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(item);
    const QStringList empty = colourTexts();

    struct Case
    {
        RUNNING_MODE mode;
        Qt::CheckState state;
        bool shown;
    };
    for (const Case &c : {Case{RUNNING_MODE_REFLECTION, Qt::Unchecked, false}, Case{RUNNING_MODE_RAMAN, Qt::Checked, false},
                          Case{RUNNING_MODE_REFLECTION, Qt::Checked, true}}) {
        MainWindowProbe(w).workbenchState().setRunningMode(c.mode);
        item->setCheckState(0, c.state);
        panelsOf(w).dataSourcePanel->showCurrentColorResult();
        if (!c.shown) {
            EXPECT_EQ(colourTexts(), empty) << int(c.mode);
            continue;
        }
        EXPECT_EQ(colorWidgetProbe::nameLabel(*panel)->text(), QString("rising grey"));
        EXPECT_FALSE(colorWidgetProbe::tripleLabels(*panel)[colorWidget::GroupXYZ][1]->text().isEmpty());
        // Y of a reflectance between 30 and 70 % lies between them.
        const double Y = panel->resultMapCopy().value("3:XYZ:").toList().value(1).toDouble();
        EXPECT_GT(Y, 30.0);
        EXPECT_LT(Y, 70.0);
    }
}

TEST_F(ColourRadiometryWindowTest, TheDevicePanelShowsColourOnlyForVaryingSpectraOfMeasurementModes)
{
    MainWindow *w = openIdle(RUNNING_MODE_TRANSMISSION);
    colorWidget *panel = panelsOf(w).colorPanel;
    colorWidgetProbe::computeBox(*panel)->click();
    const QStringList empty = colourTexts();
    QVector<double> x, flat, rising;
    for (int nm = 350; nm <= 800; nm += 2) {
        x.append(nm);
        flat.append(50.0);
        rising.append(30.0 + 40.0 * (nm - 350) / 450);
    }
    const QVector<double> dark(x.size(), 0.0);

    struct Case
    {
        RUNNING_MODE mode;
        const QVector<double> *spectrum;
    };
    for (const Case &c : {Case{RUNNING_MODE_TRANSMISSION, &flat}, Case{RUNNING_MODE_SPECTROMETER, &rising},
                          Case{RUNNING_MODE_RAMAN, &rising}}) {
        MainWindowProbe(w).workbenchState().chooseRunningMode(c.mode);
        panelsOf(w).devicePanel->measurementStack().takeFrame(x, dark, *c.spectrum, CollectThread::TaskSingle);
        EXPECT_EQ(colourTexts(), empty) << int(c.mode);
    }
    MainWindowProbe(w).workbenchState().chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    panelsOf(w).devicePanel->measurementStack().takeFrame(x, dark, rising, CollectThread::TaskSingle);
    EXPECT_FALSE(colorWidgetProbe::tripleLabels(*panel)[colorWidget::GroupXYZ][1]->text().isEmpty());
    // The flux panel is not computed outside mode 31.
    EXPECT_EQ(panelsOf(w).radiationCoef->findChild<QLabel *>("radiantFluxLabel")->text(), QString("0"));
}

TEST_F(ColourRadiometryWindowTest, ARadiometricSpectrumFillsTheFluxAndAnswersTheRequest)
{
    MainWindow *w = openIdle(RUNNING_MODE_RADIOMETRY);
    connectServer(w);
    request();
    EXPECT_EQ(acquisitions, 1);

    QVector<double> x, y;
    twoPeaks(&x, &y);
    const QStringList expected = oracleFlux(x, y);
    ASSERT_EQ(expected.size(), 2);
    finishRadiometric(w, x, y);
    RadiationCoef *flux = panelsOf(w).radiationCoef;
    EXPECT_EQ(flux->findChild<QLabel *>("radiantFluxLabel")->text(), expected[0]);
    EXPECT_EQ(flux->findChild<QLabel *>("luminousFluxLabel")->text(), expected[1]);
    // The first of the two maxima, and the flux as the label shows it.
    const QByteArray text = "Peak Wavelength: 520; Luminous Flux: " + expected[1].toUtf8();
    EXPECT_EQ(reply(text.size()), text);
}

TEST_F(ColourRadiometryWindowTest, AnUncomputableSpectrumSendsNothing)
{
    MainWindow *w = openIdle(RUNNING_MODE_RADIOMETRY);
    connectServer(w);
    request();
    // Repeated wavelengths: no spline.
    finishRadiometric(w, {400, 500, 500, 600}, {1, 2, 3, 2});
    EXPECT_EQ(panelsOf(w).radiationCoef->findChild<QLabel *>("radiantFluxLabel")->text(), QString("-"));
    EXPECT_EQ(panelsOf(w).radiationCoef->findChild<QLabel *>("luminousFluxLabel")->text(), QString("-"));
    EXPECT_TRUE(server->hasPendingRequest());

    // The next computable spectrum answers, and it is the first thing the client reads.
    QVector<double> x, y;
    twoPeaks(&x, &y);
    finishRadiometric(w, x, y);
    const QByteArray text = "Peak Wavelength: 520; Luminous Flux: " + panelsOf(w).radiationCoef->findChild<QLabel *>("luminousFluxLabel")->text().toUtf8();
    EXPECT_EQ(reply(text.size()), text);
}

TEST_F(ColourRadiometryWindowTest, ARequestInAnotherModeWaitsForARadiometricResult)
{
    MainWindow *w = openIdle(RUNNING_MODE_TRANSMISSION);
    connectServer(w);
    request();
    EXPECT_EQ(acquisitions, 1);
    QVector<double> x, y;
    twoPeaks(&x, &y);
    panelsOf(w).devicePanel->measurementStack().takeFrame(x, QVector<double>(x.size(), 0.0), y, CollectThread::TaskSingle);
    EXPECT_TRUE(server->hasPendingRequest());
    EXPECT_EQ(panelsOf(w).radiationCoef->findChild<QLabel *>("luminousFluxLabel")->text(), QString("0"));

    ASSERT_TRUE(triggerRunningModeAction(w, RUNNING_MODE_RADIOMETRY));
    finishRadiometric(w, x, y);
    const QByteArray text = "Peak Wavelength: 520; Luminous Flux: " + panelsOf(w).radiationCoef->findChild<QLabel *>("luminousFluxLabel")->text().toUtf8();
    EXPECT_EQ(reply(text.size()), text);
    EXPECT_FALSE(server->hasPendingRequest());
}

TEST_F(ColourRadiometryWindowTest, APythonClientGetsOneMeasurementOfTheSimulatedSpectrometer)
{
    store->setRunningMode(RUNNING_MODE_RADIOMETRY);
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    // The start-up scan lists the simulated spectrometer.
    ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning(); }));
    TcpServerRadia *controls = panelsOf(w).radiationCoef->server();
    TcpServerRadiaProbe::portEdit(*controls)->setText("0");
    TcpServerRadiaProbe::connectButton(*controls)->click();
    ASSERT_TRUE(controls->protocol()->isListening());
    installCountsCalibration(panel, 0);
    QSignalSpy commits(panelsOf(w).dataSourcePanel, &DataSourcePanel::lastDataChange);

    QProcess python;
    python.start("/usr/bin/python3", {"-c", R"(
import socket, sys
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=120)
s.sendall(b'getRadiaData')
data = s.recv(4096)
sys.stdout.write(data.decode('utf-8'))
)",
                                          QString::number(controls->protocol()->listeningPort())});
    ASSERT_TRUE(waitFor([&] { return python.state() == QProcess::NotRunning; }, 120000));
    QString refusals;
    for (const auto &prompt : prompter.prompts)
        refusals += prompt.title + ": " + prompt.text + "\n";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString() << refusals.toStdString();
    const QString answer = QString::fromUtf8(python.readAllStandardOutput());
    ASSERT_TRUE(waitFor([&] { return !panel->session().status().acquisitionRunning(); }));

    // Exactly one acquisition ran and reached the processing.
    ASSERT_EQ(commits.count(), 1) << answer.toStdString() << refusals.toStdString();
    // It went the mode path (no excitation: the wavelengths stand for the Raman shifts).
    EXPECT_EQ(panelsOf(w).dataSource->lastAcquisitionArrays().ramanShifts, panelsOf(w).dataSource->lastAcquisitionArrays().wavelengths);
    // Under the calibration the irradiance is the counts read.
    const QVector<double> x = panelsOf(w).dataSource->lastAcquisitionArrays().wavelengths;
    const QVector<double> y = panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra;
    ASSERT_FALSE(y.isEmpty());
    const int top = int(std::max_element(y.begin(), y.end()) - y.begin());
    const QString shown = panelsOf(w).radiationCoef->findChild<QLabel *>("luminousFluxLabel")->text();
    EXPECT_NE(shown, QString("0"));
    EXPECT_NE(shown, QString("-"));
    EXPECT_EQ(answer, QString("Peak Wavelength: %1; Luminous Flux: %2").arg(x[top], 0, 'g', 6).arg(shown));
    // The shown flux is the spectrum's, as scipy computes it. Both sides round to six digits and
    // the simulated spectrum is noisy, so a value near a rounding edge may differ by one unit in
    // the sixth digit.
    const QStringList expected = oracleFlux(x, y);
    ASSERT_EQ(expected.size(), 2);
    const auto sixDigitsAgree = [](const QString &a, const QString &b) {
        const double u = a.toDouble(), v = b.toDouble();
        return std::abs(u - v) <= 1.01e-5 * std::max(std::abs(u), std::abs(v));
    };
    EXPECT_PRED2(sixDigitsAgree, shown, expected[1]);
    EXPECT_PRED2(sixDigitsAgree, panelsOf(w).radiationCoef->findChild<QLabel *>("radiantFluxLabel")->text(), expected[0]);
}

} // namespace


// The colour tab is made when it is first chosen, and fitted to the side as the pages made with
// the window are: its boxes break their choice into lines where the side is narrow.
TEST_F(ColourRadiometryWindowTest, TheColourTabIsMadeWhenFirstChosenAndFitsTheSide)
{
    MainWindow *w = openIdle(RUNNING_MODE_REFLECTION);
    colorWidget *panel = panelsOf(w).colorPanel;
    ASSERT_NE(panelsOf(w).rightTabWidget->indexOf(panel), -1);
    ASSERT_NE(panelsOf(w).rightTabWidget->currentWidget(), panel);
    EXPECT_TRUE(panel->findChildren<QComboBox *>().isEmpty());
    panelsOf(w).rightTabWidget->setCurrentWidget(panel);
    const QList<QComboBox *> boxes = panel->findChildren<QComboBox *>();
    ASSERT_EQ(boxes.size(), 2);
    for (QComboBox *box : boxes) {
        EXPECT_NE(qobject_cast<WrappingComboBox *>(box), nullptr);
        // Narrower than its choice, a box grows taller instead of cutting the choice.
        box->resize(box->minimumSizeHint().width(), box->height());
        EXPECT_GE(box->heightForWidth(box->minimumSizeHint().width()), box->sizeHint().height());
    }
    EXPECT_TRUE(panel->isVisible());
}
