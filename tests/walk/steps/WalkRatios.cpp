// Every running mode on the default simulated scene as shipped, the sample at another integration
// time than the white: the ratio modes (dark behind the scene's shutter at 10 ms, white at 50 ms,
// sample at 80 ms) read 100 % (0 A) with colour Y = 100, and the scene's absorber, swung in by the
// GPIO2 switch of the control page, reads the transmittance the scene file gives it; Raman mode
// measures with the scene's Raman spectrometer on a readable axis, and a clipped Raman frame is
// marked as it is drawn. Each mode is photographed at 80 ms. Then the plot names what it draws:
// a measured absorbance is drawn as its transmittance on 透射率, and 拉曼 takes the transmission
// record off the Raman-shift plot.
#include "PinControlWidgetProbe.h"
#include "../WalkDriver.h"

#include "ui/accessories/PinControlWidget.h"
#include "ui/widgets/SwitchButton.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/VisualizePanel.h"

#include "ui/plots/QcpInclude.h"

#include <QCoreApplication>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include "MainWindowProbe.h"

namespace {

// The transmittance the shipped scene gives its first spectrometer's absorber (0: none).
double absorberOfTheScene()
{
    // Qt's JSON classes return empty values for missing keys, so a file that does not parse, an
    // empty device list or a device without absorber all end at 0, the same as a file that cannot
    // be opened.
    QFile scene(Walk::sourceDir() + "/resources/sim/default.json");
    if (!scene.open(QIODevice::ReadOnly))
        return 0.0;
    const QJsonObject device = QJsonDocument::fromJson(scene.readAll()).object().value("devices").toArray().at(0).toObject();
    return device.value("absorber").toObject().value("transmittance").toDouble();
}

// The order of the steps matters: the first notes the plot tab, the second photographs the modes
// without a white, the third goes to Raman mode, returns to transmission and gives the tab back,
// and the last builds its own references from the start.
void walkRatios(Walk::Driver &d)
{
    using namespace Walk;
    // Written by the first step and read by the third. It stays empty if the first step fails
    // early, and then no tab is chosen at the end.
    static QString plotTabBefore;
    // The panel's time in force is compared, in microseconds: 80 typed must read back as 80000.
    auto setTime = [&d](int ms) {
        d.typeInto(d.widget<QSpinBox>("integrationSpin"), QString::number(ms));
        expect("积分时间 " + QString::number(ms), QString::number(ms * 1000) + " us in force",
               [&] { return d.panel()->integrationTimeInForceUs() == quint64(ms) * 1000; },
               [&] { return QString::number(d.panel()->integrationTimeInForceUs()) + " us"; });
    };
    auto chooseMode = [&d](const char *action, const char *text, int mode) {
        d.press(d.action(action, QString::fromUtf8(text)));
        expect(text, QString("running mode %1 and the panel idle").arg(mode),
               [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == mode && d.idle(); },
               [&] { return QString("mode %1; %2").arg(MainWindowProbe(d.window).workbenchState().runningMode()).arg(d.stateText()); });
    };
    // The mean over the pixels whose white holds light, absorbance read back as transmittance.
    auto meanPercent = [&d](const QVector<double> &white, const QVector<double> &whiteDark, bool absorbance) {
        // Row 0 is read at each call, so the mean belongs to the frame taken last.
        const SpectrumArraySet a = panelsOf(d.window).dataSource->arraysAt(0);
        double sum = 0.0;
        int lit = 0;
        for (int i = 0; i < a.processedSpectra.size() && i < white.size() && i < whiteDark.size(); ++i) {
            // Where the white is hardly above its dark, the ratio divides by almost nothing and
            // its noise would swamp the mean; pixels with less than 300 counts of light are left
            // out.
            if (white[i] - whiteDark[i] < 300.0)
                continue;
            // Absorbances are converted before averaging, since the mean of logarithms is another
            // quantity: 100 % and 25 % average to 62.5 %, but their mean absorbance of 0.301 reads
            // back as 50 %.
            sum += absorbance ? 100.0 * std::pow(10.0, -a.processedSpectra[i]) : a.processedSpectra[i];
            ++lit;
        }
        // With 100 lit pixels or fewer the result is -1, which lies outside the tolerance of both
        // comparisons below, so a dark scene fails instead of passing on a handful of pixels.
        return lit > 100 ? sum / lit : -1.0;
    };
    // Picks the switch by its PIN_ID property and takes only one that shows when its page shows;
    // isVisibleTo lets it be found while another tab is in front. A missing page gives an empty
    // list and so ends in the same Failure.
    auto gpio2 = [&d]() -> SwitchButton * {
        PinControlWidget *pins = panelsOf(d.window).pinControlWidget;
        for (SwitchButton *b : pins ? PinControlWidgetProbe::gpioSwitches(*pins) : QList<SwitchButton *>())
            if (b->property("PIN_ID").toInt() == 2 && b->isVisibleTo(pins))
                return b;
        throw Failure("the control page's GPIO2 switch", "a switch for GPIO2 of the spectrometer", "none");
    };
    auto swingAbsorber = [&](bool in) {
        SwitchButton *b = gpio2();
        // The switch is set inside the condition, so each evaluation asks for the state again and
        // then reads it back, in case the switch did not keep it.
        expect(in ? "GPIO2 on (the absorber in)" : "GPIO2 off (the absorber out)", "the switch in its new state", [&] {
            b->setChecked(in);
            return b->isChecked() == in;
        }, [&] { return QString("switch %1").arg(b->isChecked() ? "on" : "off"); });
    };

    d.step("ratio modes: sample at 80 ms against a white at 50 ms and a dark at 10 ms, and the scene's absorber", [&](QJsonObject &s) {
        const double t = absorberOfTheScene();
        // 0 is also what the helper returns for an unreadable scene, and 1 would make the absorber
        // invisible to the check. Written as a negation, the test refuses NaN too.
        if (!(t > 0.0 && t < 1.0))
            throw Failure("the default scene", "an absorber of known transmittance", QString("transmittance %1").arg(t));
        // The colour panel is brought up and its computation switched on before the loop, because
        // the Y of the frames is read from its results.
        panelsOf(d.window).rightTabWidget->setCurrentWidget(panelsOf(d.window).colorPanel);
        d.setChecked(d.widget<QCheckBox>("computeBox"), true, "计算 (颜色测量)");
        // The quantities are shown on the processed view; the Raman step gives the tab back.
        plotTabBefore = panelsOf(d.window).plotTabWidget->tabText(panelsOf(d.window).plotTabWidget->currentIndex());
        d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
        const struct
        {
            const char *action, *text, *shot;
            int mode;
            bool absorbance;
            // Pointers to members name the two reference spectra within a mode's ModeReferences,
            // so the loop below can read them without a branch per mode.
            QVector<double> ModeReferences::*white, ModeReferences::*whiteDark;
        } modes[] = {
            {"transRunningModeAct", "透射", "ratio-transmission-80ms", 11, false, &ModeReferences::white, &ModeReferences::whiteDark},
            {"reflexRunningModeAct", "反射", "ratio-reflection-80ms", 21, false, &ModeReferences::white, &ModeReferences::whiteDark},
            {"absorbRunningModeAct", "吸收", "ratio-absorbance-80ms", 41, true, &ModeReferences::white, &ModeReferences::whiteDark},
            {"concentrationRunningModeAct", "微量紫外", "ratio-concentration-80ms", 51, true, &ModeReferences::white, &ModeReferences::whiteDark},
        };
        QJsonObject read;
        // Every mode goes through the same order: dark at 10 ms, white at 50 ms, sample at 80 ms,
        // then the absorber in and out again. References are taken anew in each mode, as each has
        // slots of its own.
        for (const auto &m : modes) {
            chooseMode(m.action, m.text, m.mode);
            // A mode shows its own view first: the quantity is on the processed one.
            d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
            // The shutter output is chosen before the dark action is pressed, so that the dark can
            // be taken behind the shutter while the lamp of the scene stays as it is.
            d.chooseText(d.widget<QComboBox>("shutterCombo"), QString::fromUtf8("PWM1"), "光闸采暗");
            setTime(10);
            QAction *darkRef = d.action("signalDarkCollectAct", "保存暗光谱");
            d.press(darkRef);
            // The dark's slot is the mode number plus 1 and the white's is plus 2: 12 and 13 for
            // transmission, 52 and 53 for 微量紫外.
            expect(QString("保存暗光谱 in %1").arg(m.text), "the dark stored at 10 ms",
                   [&] { return d.panel()->referenceSpectra().timingOf(m.mode + 1).integrationUs == 10000 && d.idle() && darkRef->isEnabled(); },
                   [&] { return d.stateText(); });
            setTime(50);
            d.single(QString("the white frame in %1").arg(m.text));
            QAction *whiteRef = d.action("lightCollectAct", "保存明光谱");
            d.press(whiteRef);
            expect(QString("保存明光谱 in %1").arg(m.text), "the white stored at 50 ms",
                   [&] { return d.panel()->referenceSpectra().timingOf(m.mode + 2).integrationUs == 50000 && d.idle() && whiteRef->isEnabled(); },
                   [&] { return d.stateText(); });
            // The sample time differs from the white's on purpose: without scaling by time, the
            // same light would read about 80 / 50, or 160 %, instead of 100 %.
            setTime(80);
            d.single(QString("the sample at 80 ms in %1").arg(m.text));
            const ReferenceSlots &refs = d.panel()->referenceSpectra();
            // Concentration is always an absorbance; transmission and absorbance follow "吸光度".
            const auto *absorbanceRadio = panelsOf(d.window).operatePanel->findChild<QRadioButton *>("absorbanceRadio");
            // The flag tells meanPercent how to read the processed values, so it has to match what
            // the window computed. In mode 41 with the radio button off the values are taken as
            // percent.
            const bool absorbance = m.mode == 51 || (m.absorbance && absorbanceRadio && absorbanceRadio->isChecked());
            const double full = meanPercent(refs.references(RUNNING_MODE(m.mode)).*m.white, refs.references(RUNNING_MODE(m.mode)).*m.whiteDark, absorbance);
            QJsonObject row;
            row["sample = white (%)"] = full;
            // Sample and white are the same light here, so their ratio must be 100 % whatever the
            // lamp's spectrum; 0.3 is left for noise.
            if (std::abs(full - 100.0) > 0.3)
                throw Failure(QString("单次 at 80 ms in %1, white at 50 ms").arg(m.text), "100 % (0 A) within noise",
                              QString("%1 %").arg(full));
            if (!absorbance) {
                // Y is the second entry of the XYZ list. A missing result or a list too short
                // turns into 0 and fails the comparison.
                const double Y = panelsOf(d.window).colorPanel->resultMapCopy().value("3:XYZ:").toList().value(1).toDouble();
                row["Y"] = Y;
                // The colour is checked for percent values only. A sample that passes everything
                // has Y = 100 by the definition of the scale, so this also tests the way from the
                // spectrum to the colour.
                if (std::abs(Y - 100.0) > 0.5)
                    throw Failure(QString("the colour of the sample in %1").arg(m.text), "Y = 100", QString("Y %1").arg(Y));
            }
            d.press(d.action("fitDisplayAct", "自适应显示"));
            d.screenshot(m.shot);
            // The absorber goes in after the white has been stored, so it weakens the sample
            // alone.
            swingAbsorber(true);
            d.single(QString("the absorber at 80 ms in %1").arg(m.text));
            const double filtered = meanPercent(refs.references(RUNNING_MODE(m.mode)).*m.white, refs.references(RUNNING_MODE(m.mode)).*m.whiteDark, absorbance);
            // The expected value is the scene's own number as a percentage: a transmittance of 0.5
            // must read between 49.5 and 50.5.
            row["absorber (%)"] = filtered;
            // The dark's own growth from 10 to 80 ms passes the absorber: some 0.2 % above it.
            if (std::abs(filtered - 100.0 * t) > 0.5)
                throw Failure(QString("the absorber in %1").arg(m.text), QString("the scene's %1 %").arg(100.0 * t),
                              QString("%1 %").arg(filtered));
            d.press(d.action("fitDisplayAct", "自适应显示"));
            d.screenshot(QString(m.shot) + "-absorber");
            // It must be out again before the next mode takes its white; otherwise it would be in
            // both white and sample and cancel out of the ratio.
            swingAbsorber(false);
            read[m.text] = row;
        }
        s["read"] = read;
        s["scene absorber (%)"] = 100.0 * t;
    });

    // These modes have no expected reading here. What is tested is that the mode and the 80 ms
    // take hold and a frame can be taken; the rest is left to the screenshots.
    d.step("spectrometer, radiometry and laser-gauge modes at 80 ms", [&](QJsonObject &) {
        const struct
        {
            const char *action, *text, *shot;
            int mode;
        } modes[] = {
            {"normalRunningModeAct", "仅光谱仪", "mode-spectrometer-80ms", 0},
            {"radiaRunningModeAct", "辐射", "mode-radiometry-80ms", 31},
            {"lasergaugeRunningModeAct", "激光测量", "mode-laser-gauge-80ms", 61},
        };
        for (const auto &m : modes) {
            QAction *a = nullptr;
            // Driver::action throws when it does not find an action, and the catch turns that into
            // skipping the mode. An action that exists but is hidden or disabled is skipped as
            // well.
            try {
                a = d.action(m.action, QString::fromUtf8(m.text));
            } catch (const Failure &) {
                continue; // a mode the window does not offer here
            }
            if (!a->isVisible() || !a->isEnabled())
                continue;
            chooseMode(m.action, m.text, m.mode);
            d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
            setTime(80);
            d.single(QString("%1 at 80 ms").arg(m.text));
            d.press(d.action("fitDisplayAct", "自适应显示"));
            d.screenshot(m.shot);
        }
    });

    d.step("Raman mode: the scene's Raman spectrometer on a readable axis, a clipped frame marked", [&](QJsonObject &s) {
        auto *combo = d.widget<QComboBox>("deviceCombo");
        // The entry is noted before the mode change, because Raman mode selects another
        // spectrometer by itself and the end of the step checks that this one returns.
        const QString before = combo->currentText();
        chooseMode("ramanRunningModeAct", "拉曼", 1);
        // The scene's second spectrometer (790 to 1000 nm) is its Raman spectrometer.
        if (combo->currentIndex() != 1)
            throw Failure("拉曼 on the default scene", "the scene's Raman spectrometer (the second) selected",
                          QString("entry %1 (%2)").arg(combo->currentIndex()).arg(combo->currentText()));
        s["Raman spectrometer"] = combo->currentText();
        setTime(80);
        d.single("a Raman frame at 80 ms");
        const SpectrumArraySet a = panelsOf(d.window).dataSource->arraysAt(0);
        if (a.processedRamanShifts.isEmpty())
            throw Failure("the Raman frame", "a Raman-shift axis", "none");
        // The smallest and largest shift are searched for, so the order of the axis does not
        // matter. The iterators can be dereferenced because an empty axis was refused just above.
        const auto span = std::minmax_element(a.processedRamanShifts.begin(), a.processedRamanShifts.end());
        s["axis (cm-1)"] = QString("%1 to %2").arg(*span.first, 0, 'f', 0).arg(*span.second, 0, 'f', 0);
        // Both ends are bounded from two sides: a negative start would put pixels on the wrong
        // side of the laser line, and an end outside 2000 to 3000 would mean a wrong wavelength
        // range or excitation.
        if (*span.first < 0.0 || *span.first > 200.0 || *span.second < 2000.0 || *span.second > 3000.0)
            throw Failure("the Raman frame's axis", "the Stokes side, about 80 to 2,740 cm-1",
                          s["axis (cm-1)"].toString());
        // Shown against its Raman shift, on the processed view.
        VisualizePanel *view = d.window->visualizePanel();
        // Remembers which of the four axis units is checked, so the step can give it back; null if
        // none of them is.
        QRadioButton *unitBefore = nullptr;
        for (const char *name : {"pixelButton", "wavelengthButton", "wavenumberButton", "ramanShiftButton"})
            if (auto *b = view->findChild<QRadioButton *>(name); b && b->isChecked())
                unitBefore = b;
        d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
        d.setChecked(d.window->visualizePanel()->findChild<QRadioButton *>("ramanShiftButton"), true, "拉曼位移(cm-1)");
        d.press(d.action("fitDisplayAct", "自适应显示"));
        d.screenshot("mode-raman-80ms");
        // The 1001 cm-1 line reaches the 16-bit full scale well before 1 s.
        setTime(1000);
        d.single("a clipped Raman frame at 1 s");
        QCustomPlot *plot = d.window->visualizePanel()->findChild<QCustomPlot *>(QStringLiteral("customPlot"));
        // Takes the number of points of the graph named 饱和像素. No plot or no such graph leaves 0.
        int marks = 0;
        for (int g = 0; plot && g < plot->graphCount(); ++g)
            if (plot->graph(g)->name() == QString::fromUtf8("饱和像素"))
                marks = plot->graph(g)->dataCount();
        const QVector<double> raw = panelsOf(d.window).dataSource->arraysAt(0).rawSpectra;
        // Counts the raw values at 65535, the largest a 16-bit converter delivers. The raw
        // spectrum is used since processing would move the values away from that limit.
        const int atTop = int(std::count_if(raw.begin(), raw.end(), [](double v) { return v >= 65535.0; }));
        s["marked pixels"] = marks;
        // A frame without clipped pixels fails too; otherwise 0 marks against 0 pixels would agree
        // without having tested anything.
        if (atTop == 0 || marks != atTop)
            throw Failure("a clipped Raman frame", "one mark per pixel at 65535 counts, on the live frame",
                          QString("%1 marks, %2 pixels at 65535").arg(marks).arg(atTop));
        d.press(d.action("fitDisplayAct", "自适应显示"));
        d.screenshot("mode-raman-saturated");
        // The remembered button belongs to the panel found earlier, so it is touched only while
        // the window still has that same panel.
        if (unitBefore && d.window->visualizePanel() == view)
            d.setChecked(unitBefore, true, "the axis unit before");
        // Back to transmission: the operator's spectrometer comes back.
        chooseMode("transRunningModeAct", "透射", 11);
        if (combo->currentText() != before)
            throw Failure("透射 after 拉曼", "the spectrometer selected before Raman mode: " + before, combo->currentText());
        // Replaces the clipped 1 s frame as the live one before the tab goes back to where the
        // walk found it.
        setTime(50);
        d.single("a clean frame after the Raman ones");
        if (!plotTabBefore.isEmpty())
            d.chooseTab(panelsOf(d.window).plotTabWidget, plotTabBefore);
    });

    // The plot names what it draws as the display and the mode change: an absorbance measured
    // with 吸光度 chosen is drawn as its transmittance when 透射率 is clicked (not relabelled), and
    // after 拉曼 the transmission record, which has no Raman shifts, is off the Raman-shift plot
    // while its record stays in the tree.
    auto plot = [&d] { return d.window->visualizePanel()->findChild<QCustomPlot *>(QStringLiteral("customPlot")); };
    // Requires the exact title, and treats a missing plot as not matching instead of dereferencing
    // null.
    auto yTitle = [&](const QString &want) {
        expect("the intensity axis", want, [&] { return plot() && plot()->yAxis->label() == want; },
               [&] { return plot() ? plot()->yAxis->label() : QString("no plot"); });
    };

    // Dark and white are stored again, since the first step left its own references and the Raman
    // step changed spectrometer and time in between.
    d.step("plot quantity: 吸光度 then 透射率 draws the measured absorbance as its transmittance; 拉曼 takes it off", [&](QJsonObject &s) {
        chooseMode("transRunningModeAct", "透射", 11);
        d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
        d.chooseText(d.widget<QComboBox>("shutterCombo"), QString::fromUtf8("PWM1"), "光闸采暗");
        setTime(10);
        QAction *darkRef = d.action("signalDarkCollectAct", "保存暗光谱");
        d.press(darkRef);
        expect("保存暗光谱", "the dark stored at 10 ms",
               [&] { return d.panel()->referenceSpectra().timingOf(12).integrationUs == 10000 && d.idle() && darkRef->isEnabled(); },
               [&] { return d.stateText(); });
        setTime(50);
        d.single("the white frame");
        QAction *whiteRef = d.action("lightCollectAct", "保存明光谱");
        d.press(whiteRef);
        expect("保存明光谱", "the white stored at 50 ms",
               [&] { return d.panel()->referenceSpectra().timingOf(13).integrationUs == 50000 && d.idle() && whiteRef->isEnabled(); },
               [&] { return d.stateText(); });

        OperatePanel *page = panelsOf(d.window).operatePanel;
        panelsOf(d.window).leftTabWidget->setCurrentWidget(page);
        // The radio button decides what the next frame's processed values are, so it is set before
        // that frame.
        d.setChecked(page->findChild<QRadioButton *>("absorbanceRadio"), true, "吸光度");
        d.single("an absorbance frame at 50 ms");
        d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
        yTitle("Absorb (log)");
        d.press(d.action("fitDisplayAct", "自适应显示"));
        d.screenshot("quantity-absorbance");

        const DataSource *records = panelsOf(d.window).dataSource;
        // Absorbances and id are taken before the display changes: the values as the reference for
        // the conversion, the id to find the same record's curve afterwards, whatever row it has
        // by then.
        const QVector<double> a = records->arraysAt(0).processedSpectra;
        const QUuid live = records->recordAt(0).value(RecordKey::Id).toUuid();
        d.setChecked(page->findChild<QRadioButton *>("transmittanceRadio"), true, "透射率");
        yTitle("Trans %");
        // Null means that the record is not drawn; the curve's points could not be read then.
        QCPGraph *curve = SpectrumPlotter::recordGraph(plot(), live);
        if (!curve)
            throw Failure("透射率 after an absorbance frame", "the live record drawn", "not on the plot");
        QVector<double> x, t;
        SpectrumPlotter::curvePoints(curve, x, t);
        double worst = 0.0;
        int compared = 0;
        for (int i = 0; i < a.size() && i < t.size(); ++i) {
            if (!std::isfinite(a[i]))
                continue;
            // The drawn value must be the percentage belonging to the absorbance: 0.5 gives about
            // 31.6 %, and 0 gives 100 %. A curve that was only relabelled would show 0.5 and miss
            // by about 31.
            worst = std::max(worst, std::abs(t[i] - 100.0 * std::pow(10.0, -a[i])));
            ++compared;
        }
        s["transmittance points compared"] = compared;
        s["largest difference (%)"] = worst;
        // Requires that at least half of the pixels took part, since the loop ends at the shorter
        // list and skips non-finite values.
        if (compared < a.size() / 2 || worst > 1e-9)
            throw Failure("the absorbance shown under Trans %", "T = 100 * 10^-A at every pixel",
                          QString("%1 pixels, off by up to %2").arg(compared).arg(worst));
        const QCPRange range = plot()->yAxis->range();
        s["axis (%)"] = QString("%1 to %2").arg(range.lower, 0, 'f', 1).arg(range.upper, 0, 'f', 1);
        // Pixels with little light can give strongly negative absorbances, and -2 already means
        // 10000 %; the axis must not follow them.
        if (range.upper > 1000.0 || range.lower < -1000.0)
            throw Failure("the axis under the transmittance", "fitted to it", s["axis (%)"].toString());
        d.screenshot("quantity-absorbance-as-transmittance");

        // Noted before the mode change, to show afterwards that the record was taken off the plot
        // and not out of the list.
        const int kept = records->count();
        chooseMode("ramanRunningModeAct", "拉曼", 1);
        d.chooseTab(panelsOf(d.window).plotTabWidget, QString::fromUtf8("处理后谱图"));
        yTitle(QCoreApplication::translate("VisualizePanel", "Intensity"));
        if (SpectrumPlotter::recordGraph(plot(), live))
            throw Failure("the transmission record after 拉曼", "off the Raman-shift plot", "drawn");
        if (records->count() != kept)
            throw Failure("the records after 拉曼", QString("%1 kept").arg(kept), QString::number(records->count()));
        d.screenshot("quantity-raman-after-transmission");
        // Ends in transmission mode with transmittance chosen, so the next steps do not inherit
        // the Raman mode or the absorbance display.
        chooseMode("transRunningModeAct", "透射", 11);
        d.setChecked(page->findChild<QRadioButton *>("transmittanceRadio"), true, "透射率");
    });
}

} // namespace

static Walk::WalkSteps registeredRatios("60-ratios", &walkRatios);
