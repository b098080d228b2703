/*
 * Marks the peaks of a synthetic three-peak spectrum through the host's spectrum plotter and
 * checks the returned records, what the controls receive and which items are left on the plot. The
 * fixture rebuilds the spectrum for each test and lends its fake controls to the host, so a test
 * steers the marking through the controls' fields and the shared settings, then counts labels and
 * lines. Where labels are counted again after a second direct marking, the plot's items are
 * cleared first, so that the count covers one marking only.
 */
#include "RecordTestHost.h"

#include <QTreeWidget>

#include <cmath>

namespace {

class PeakMarkingTest : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        host->controls = &controls;
        // The samples run from 400 to 400 + 0.25 * 2047 = 911.75, so this range holds the whole
        // spectrum, and the vertical one holds its highest sample, 5200.
        host->plot.xAxis->setRange(400, 912);
        host->plot.yAxis->setRange(-100, 10000);
        // Gaussian peaks of 5000, 3000 and 1500 over a floor of 200.
        for (int i = 0; i < 2048; ++i) {
            x.append(400 + 0.25 * i);
            double v = 200;
            // The centres are sample indices, not wavelengths: 500 lies at 400 + 0.25 * 500 = 525,
            // 1000 at 650 and 1500 at 775.
            for (auto [centre, height] : {std::pair{500.0, 5000.0}, {1000.0, 3000.0}, {1500.0, 1500.0}})
                v += height * std::exp(-0.5 * std::pow((i - centre) / 6, 2));
            y.append(v);
        }
    }
    void TearDown() override
    {
        // The host points at a member of this fixture, so the pointer is taken back before the
        // base class tears down.
        host->controls = nullptr;
        RecordPageFixture::TearDown();
    }

    // Keeps the plot's item order, which lets a test take the first entry as the label of the peak
    // at sample 500.
    QList<QCPItemText *> labels() const
    {
        QList<QCPItemText *> out;
        for (int i = 0; i < host->plot.itemCount(); ++i) {
            if (auto *text = qobject_cast<QCPItemText *>(host->plot.item(i)))
                out << text;
        }
        return out;
    }
    int lineCount() const
    {
        int n = 0;
        for (int i = 0; i < host->plot.itemCount(); ++i)
            n += qobject_cast<QCPItemLine *>(host->plot.item(i)) ? 1 : 0;
        return n;
    }

    FakeControls controls;
    QVector<double> x;
    QVector<double> y;
};

} // namespace

TEST_F(PeakMarkingTest, noPositiveIntensityGivesNothing)
{
    QVector<double> negative(y.size(), -5.0);
    const QVector<PeakRecord> peaks = host->spectrumPlotter().markPeaks(&host->plot, x, negative, true);
    EXPECT_TRUE(peaks.isEmpty());
    EXPECT_EQ(host->plot.itemCount(), 0);
    EXPECT_EQ(controls.tableUpdates, 0);
    // The plotter keeps the spectrum it was given even when no peak comes of it.
    EXPECT_EQ(host->spectrumPlotter().markedY, negative);

    // With marking switched off, the good spectrum gives nothing either.
    controls.marking = false;
    EXPECT_TRUE(host->spectrumPlotter().markPeaks(&host->plot, x, y, true).isEmpty());
    EXPECT_EQ(host->plot.itemCount(), 0);
    EXPECT_EQ(controls.tableUpdates, 0);
}

TEST_F(PeakMarkingTest, snrThresholdListsEveryPeakWithItsMeasures)
{
    // On axis type 1 the position goes into peakWavelength, and peakRamanShift stays 0.
    ConfigManager::getInstance()->setXAxisType(1);
    const QVector<PeakRecord> peaks = host->spectrumPlotter().markPeaks(&host->plot, x, y, true);
    ASSERT_EQ(peaks.size(), 3);
    ASSERT_EQ(controls.tableUpdates, 1);
    EXPECT_EQ(controls.lastPeaks.size(), 3);
    const PeakRecord &first = peaks[0];
    EXPECT_EQ(first.peakIndex, 500);
    EXPECT_DOUBLE_EQ(first.peakWavelength, 525);
    EXPECT_DOUBLE_EQ(first.peakIntensity, y[500]);
    EXPECT_EQ(first.peakRamanShift, 0.0);
    // A Gaussian of sigma 6 samples (1.5 nm) is 3.53 nm wide at half height above the floor.
    EXPECT_NEAR(first.crossingWidth, 2 * std::sqrt(2 * std::log(2.0)) * 1.5, 0.05);
    EXPECT_NEAR(first.centre, 525, 0.05);
    EXPECT_GT(first.centroid, 525);
    EXPECT_EQ(first.leftIntensity, y[first.leftIndex]);
    EXPECT_DOUBLE_EQ(first.leftWavelength, x[first.leftIndex]);
    EXPECT_EQ(labels().size(), 3);

    // Without fillTable nothing is measured or listed, but the labels are drawn.
    controls.tableUpdates = 0;
    host->plot.clearItems();
    EXPECT_TRUE(host->spectrumPlotter().markPeaks(&host->plot, x, y, false).isEmpty());
    EXPECT_EQ(controls.tableUpdates, 0);
    EXPECT_EQ(labels().size(), 3);
}

// With the signal-to-noise choice off, the threshold is the minimum peak text. It is held against
// the intensity with the floor included: of 5200, 3200 and 1700, the limit of 2500 drops the last.
TEST_F(PeakMarkingTest, minimumPeakFilterDropsLowerPeaks)
{
    controls.snrSelected = false;
    controls.minPeak = "0";
    const int all = host->spectrumPlotter().markPeaks(&host->plot, x, y, true).size();
    host->plot.clearItems();
    controls.minPeak = "2500";
    const QVector<PeakRecord> peaks = host->spectrumPlotter().markPeaks(&host->plot, x, y, true);
    EXPECT_LT(peaks.size(), all);
    ASSERT_FALSE(peaks.isEmpty());
    for (const PeakRecord &peak : peaks)
        EXPECT_GE(peak.peakIntensity, 2500);
    EXPECT_EQ(labels().size(), peaks.size());
}

TEST_F(PeakMarkingTest, labelTextsAndLinesFollowTheSettings)
{
    ConfigManager *settings = ConfigManager::getInstance();
    struct Case {
        int showX, showY, showLine;
        QString text;
    };
    // The expected texts use two decimals: 525.00 and 5200.00, joined by a comma when both are
    // shown.
    const QString xs = QString::asprintf("%.2f", x[500]);
    const QString ys = QString::asprintf("%.2f", y[500]);
    for (const Case &c : {Case{1, 1, 1, xs + "," + ys}, Case{1, 0, 0, xs}, Case{0, 1, 0, ys}, Case{0, 0, 1, ""}}) {
        SCOPED_TRACE(c.text.toStdString());
        settings->setShowPeakX(c.showX);
        settings->setShowPeakY(c.showY);
        settings->setShowPeakLine(c.showLine);
        host->plot.clearItems();
        host->spectrumPlotter().markPeaks(&host->plot, x, y, true);
        const QList<QCPItemText *> texts = labels();
        // A label is made for each peak even when both coordinates are off; its text is then
        // empty.
        ASSERT_EQ(texts.size(), 3);
        EXPECT_EQ(texts[0]->text(), c.text);
        EXPECT_EQ(texts[0]->rotation(), 90);
        EXPECT_EQ(texts[0]->positionAlignment(), Qt::AlignRight | Qt::AlignBottom);
        if (c.showX || c.showY) {
            EXPECT_DOUBLE_EQ(texts[0]->position->coords().x(), x[500]);
        }
        EXPECT_EQ(lineCount(), c.showLine ? 3 : 0);
    }
}

TEST_F(PeakMarkingTest, redrawMarksTheCurrentRecord)
{
    ConfigManager::getInstance()->setXAxisType(1);
    SpectrumArraySet arrays;
    arrays.wavelengths = arrays.processedWavelengths = arrays.processedRamanShifts = x;
    // Every array pair holds the same spectrum, so the three peaks are found whichever of them the
    // panel draws.
    arrays.rawSpectra = arrays.processedSpectra = arrays.resampledSpectra = y;
    const QUuid id = addRecord(arrays, makeRecord("three peaks"), true);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0));
    panel->viewSelSpectrum();
    EXPECT_EQ(controls.tableUpdates, 1);
    EXPECT_EQ(controls.lastPeaks.size(), 3);
    EXPECT_EQ(labels().size(), 3);
    // The next redraw clears the old marks first.
    panel->viewSelSpectrum();
    EXPECT_EQ(labels().size(), 3);
    EXPECT_EQ(host->plot.graph(0)->property("id").toUuid(), id);
}

// The marks lie on a layer of their own above the live curves, whether the live layer was made
// before the first marks or after them.
TEST_F(PeakMarkingTest, marksAreDrawnOverTheLiveCurves)
{
    for (bool liveFirst : {true, false}) {
        SCOPED_TRACE(liveFirst);
        // Layers stay on a plot once made, so each order of creation needs a host of its own.
        RecordTestHost fresh;
        fresh.controls = &controls;
        fresh.plot.xAxis->setRange(400, 912);
        fresh.plot.yAxis->setRange(-100, 10000);
        const auto mark = [&] { fresh.spectrumPlotter().markPeaks(&fresh.plot, x, y, true); };
        if (!liveFirst)
            mark();
        // A frame takes the marks before away; its own follow.
        fresh.spectrumPlotter().showAcquisition(&fresh.plot, 3);
        mark();
        QCPLayer *live = fresh.plot.layer("live");
        QCPLayer *marks = fresh.plot.layer("marks");
        ASSERT_NE(live, nullptr);
        ASSERT_NE(marks, nullptr);
        // A layer with a higher index is drawn later and so lies on top.
        EXPECT_GT(marks->index(), live->index());
        ASSERT_GT(fresh.plot.itemCount(), 0);
        for (int i = 0; i < fresh.plot.itemCount(); ++i)
            EXPECT_EQ(fresh.plot.item(i)->layer(), marks) << i;
    }
}
