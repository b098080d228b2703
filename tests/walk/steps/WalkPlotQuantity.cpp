// The plot names what it draws, as an operator switches the display and the mode: an absorbance
// measured in transmission mode with 吸光度 chosen is drawn as its transmittance when 透射率 is
// clicked (not relabelled), and after 拉曼 the transmission record, which has no Raman shifts, is
// off the Raman-shift plot while its record stays in the tree.
#include "../WalkDriver.h"

#include "ui/mainwindow/OperatePanel.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/VisualizePanel.h"

#include <qcustomplot.h>

#include <QCoreApplication>

#include <cmath>
#include "MainWindowProbe.h"

namespace {

// Runs as a single step, since each part needs the one before: dark and white make the absorbance
// possible, the absorbance frame is the data redrawn as transmittance, and the same record must
// then vanish from the Raman plot.
void walkPlotQuantity(Walk::Driver &d)
{
    using namespace Walk;
    // Types the time in milliseconds and compares the panel's time in force in microseconds, so 50
    // must become 50000. Reading the value in force, not the spin box, shows that the setting has
    // been taken over.
    auto setTime = [&d](int ms) {
        d.typeInto(d.widget<QSpinBox>("integrationSpin"), QString::number(ms));
        expect("积分时间 " + QString::number(ms), QString::number(ms * 1000) + " us in force",
               [&] { return d.panel()->integrationTimeInForceUs() == quint64(ms) * 1000; },
               [&] { return QString::number(d.panel()->integrationTimeInForceUs()) + " us"; });
    };
    // The caller passes the mode number that belongs to the action; the number and an idle panel
    // are both required before the walk goes on.
    auto chooseMode = [&d](const char *action, const char *text, int mode) {
        d.press(d.action(action, QString::fromUtf8(text)));
        expect(text, QString("running mode %1 and the panel idle").arg(mode),
               [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == mode && d.idle(); },
               [&] { return QString("mode %1; %2").arg(MainWindowProbe(d.window).workbenchState().runningMode()).arg(d.stateText()); });
    };
    // Looked up by object name at each use, so no pointer to the plot is kept across mode changes.
    // It gives null when there is no such plot.
    auto plot = [&d] { return d.window->visualizePanel()->findChild<QCustomPlot *>(QStringLiteral("customPlot")); };
    auto yTitle = [&](const QString &want) {
        expect("the intensity axis", want, [&] { return plot() && plot()->yAxis->label() == want; },
               [&] { return plot() ? plot()->yAxis->label() : QString("no plot"); });
    };

    d.step("plot quantity: 吸光度 then 透射率 draws the measured absorbance as its transmittance; 拉曼 takes it off", [&](QJsonObject &s) {
        chooseMode("transRunningModeAct", "透射", 11);
        d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
        d.chooseText(d.widget<QComboBox>("shutterCombo"), QString::fromUtf8("PWM1"), "光闸采暗");
        setTime(10);
        QAction *darkRef = d.action("signalDarkCollectAct", "保存暗光谱");
        d.press(darkRef);
        // Slot 12 is the transmission mode's number 11 plus 1 for the dark, and slot 13 below is
        // 11 plus 2 for the white. The action being enabled again is part of the condition, as the
        // next step changes the integration time.
        expect("保存暗光谱", "the dark stored at 10 ms",
               [&] { return d.panel()->referenceSpectra().timingOf(12).integrationUs == 10000 && d.idle() && darkRef->isEnabled(); },
               [&] { return d.stateText(); });
        setTime(50);
        // The white has to be measured at 50 ms before the store action below is pressed, or the
        // frame on hand would be an earlier one.
        d.single("the white frame");
        QAction *whiteRef = d.action("lightCollectAct", "保存明光谱");
        d.press(whiteRef);
        expect("保存明光谱", "the white stored at 50 ms",
               [&] { return d.panel()->referenceSpectra().timingOf(13).integrationUs == 50000 && d.idle() && whiteRef->isEnabled(); },
               [&] { return d.stateText(); });

        OperatePanel *page = panelsOf(d.window).operatePanel;
        panelsOf(d.window).leftTabWidget->setCurrentWidget(page);
        // Chosen before the frame is taken, so that the record's processed values are absorbances
        // and the later click has something to convert.
        d.setChecked(page->findChild<QRadioButton *>("absorbanceRadio"), true, "吸光度");
        d.single("an absorbance frame at 50 ms");
        d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
        yTitle("Absorb (log)");
        d.press(d.action("fitDisplayAct", "自适应显示"));
        d.screenshot("quantity-absorbance");

        const DataSource *records = panelsOf(d.window).dataSource;
        // The absorbances are kept as a value from before the switch, to be the reference for what
        // the plot shows after it. The record's id is kept too, because it still names the record
        // when another one takes row 0.
        const QVector<double> a = records->arraysAt(0).processedSpectra;
        const QUuid live = records->recordAt(0).value(RecordKey::Id).toUuid();
        d.setChecked(page->findChild<QRadioButton *>("transmittanceRadio"), true, "透射率");
        yTitle("Trans %");
        QCPGraph *curve = SpectrumPlotter::recordGraph(plot(), live);
        if (!curve)
            throw Failure("透射率 after an absorbance frame", "the live record drawn", "not on the plot");
        QVector<double> x, t;
        SpectrumPlotter::curvePoints(curve, x, t);
        // Converts each stored absorbance and compares it with the drawn point of the same index:
        // A = 0 gives 100 %, A = 1 gives 10 %, A = 2 gives 1 %. Non-finite absorbances have no
        // point to compare and are skipped.
        double worst = 0.0;
        int compared = 0;
        for (int i = 0; i < a.size() && i < t.size(); ++i) {
            if (!std::isfinite(a[i]))
                continue;
            worst = std::max(worst, std::abs(t[i] - 100.0 * std::pow(10.0, -a[i])));
            ++compared;
        }
        s["transmittance points compared"] = compared;
        s["largest difference (%)"] = worst;
        // At least half of the pixels must have been compared, so a short curve cannot pass on a
        // worst difference still at 0. The limit of 1e-9 leaves room for rounding alone; a curve
        // merely relabelled would be far off.
        if (compared < a.size() / 2 || worst > 1e-9)
            throw Failure("the absorbance shown under Trans %", "T = 100 * 10^-A at every pixel",
                          QString("%1 pixels, off by up to %2").arg(compared).arg(worst));
        const QCPRange range = plot()->yAxis->range();
        s["axis (%)"] = QString("%1 to %2").arg(range.lower, 0, 'f', 1).arg(range.upper, 0, 'f', 1);
        // An absorbance of -1 already means 1000 %, so a few noisy pixels could stretch the axis
        // until the real curve is a flat line.
        if (range.upper > 1000.0 || range.lower < -1000.0)
            throw Failure("the axis under the transmittance", "fitted to it", s["axis (%)"].toString());
        d.screenshot("quantity-absorbance-as-transmittance");

        const int kept = records->count();
        chooseMode("ramanRunningModeAct", "拉曼", 1);
        d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
        // The title is taken through the translation of VisualizePanel, so the comparison holds in
        // whichever language is loaded.
        yTitle(QCoreApplication::translate("VisualizePanel", "Intensity"));
        // The two checks belong together: the curve must be gone from the plot while the number of
        // records stays the same, so hiding is told apart from deleting.
        if (SpectrumPlotter::recordGraph(plot(), live))
            throw Failure("the transmission record after 拉曼", "off the Raman-shift plot", "drawn");
        if (records->count() != kept)
            throw Failure("the records after 拉曼", QString("%1 kept").arg(kept), QString::number(records->count()));
        d.screenshot("quantity-raman-after-transmission");
        // Leaves transmission mode with transmittance chosen for whatever is walked next.
        chooseMode("transRunningModeAct", "透射", 11);
        d.setChecked(page->findChild<QRadioButton *>("transmittanceRadio"), true, "透射率");
    });
}

} // namespace

static Walk::WalkSteps registeredPlotQuantity("61-plot-quantity", &walkPlotQuantity);
