// Every running mode on the default simulated scene: a frame at 50 ms is shown without a mark
// and photographed, a frame at 1 s clips the mercury line at the 16-bit full scale and its
// clipped pixels are marked on the plot, one mark per pixel at 65535 counts, and stay marked
// through 自适应显示 and every view.
#include "../WalkDriver.h"

#include <algorithm>
#include "MainWindowProbe.h"

namespace {

void walkModesSaturation(Walk::Driver &d)
{
    using namespace Walk;
    d.step("every running mode: a clipped frame is marked, a clean one shown", [&](QJsonObject &s) {
        auto *spin = d.widget<QSpinBox>("integrationSpin");
        auto setTime = [&](int ms) {
            d.typeInto(spin, QString::number(ms));
            expect("积分时间 " + QString::number(ms), QString::number(ms * 1000) + " us in force",
                   [&] { return d.panel()->integrationTimeInForceUs() == quint64(ms) * 1000; },
                   [&] { return QString::number(d.panel()->integrationTimeInForceUs()) + " us"; });
        };
        auto plotCurve = [&](const QString &name) -> QCPGraph * {
            QCustomPlot *plot = d.window->visualizePanel() ? d.window->visualizePanel()->findChild<QCustomPlot *>(QStringLiteral("customPlot")) : nullptr;
            for (int g = 0; plot && g < plot->graphCount(); ++g)
                if (plot->graph(g)->name() == name)
                    return plot->graph(g);
            return nullptr;
        };
        const QString clippedName = QString::fromUtf8("饱和像素");
        const struct { const char *action, *text, *shot; int mode; } modes[] = {
            {"normalRunningModeAct", "仅光谱仪", "mode-spectrometer", 0}, {"transRunningModeAct", "透射", "mode-transmission", 11},
            {"reflexRunningModeAct", "反射", "mode-reflection", 21},      {"radiaRunningModeAct", "辐射", "mode-radiometry", 31},
            {"absorbRunningModeAct", "吸收", "mode-absorbance", 41},      {"concentrationRunningModeAct", "微量紫外", "mode-concentration", 51},
        };
        QJsonObject marks;
        for (const auto &m : modes) {
            d.press(d.action(m.action, m.text));
            expect(m.text, QString("running mode %1 and the panel idle").arg(m.mode),
                   [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == m.mode && d.idle(); },
                   [&] { return QString("mode %1; %2").arg(MainWindowProbe(d.window).workbenchState().runningMode()).arg(d.stateText()); });
            setTime(50);
            d.single(QString("%1 at 50 ms").arg(m.text));
            if (plotCurve(clippedName))
                throw Failure(QString("单次 in %1 at 50 ms").arg(m.text), "no clipped pixel marked", "a mark");
            // The axes over the whole frame, whatever range an earlier step left.
            d.press(d.action("maxDisplayAct", "最大化"));
            d.screenshot(m.shot);
            // The mercury line at 546 nm reaches the 16-bit full scale well before 1 s.
            setTime(1000);
            d.single(QString("%1 at 1 s").arg(m.text));
            QCPGraph *mark = plotCurve(clippedName);
            if (!mark || mark->dataCount() == 0)
                throw Failure(QString("单次 in %1 at 1 s").arg(m.text), "the clipped pixels marked on the plot", "no mark");
            const QVector<double> raw = panelsOf(d.window).dataSource->arraysAt(0).rawSpectra;
            const int atTop = int(std::count_if(raw.begin(), raw.end(), [](double v) { return v >= 65535.0; }));
            if (atTop != mark->dataCount())
                throw Failure(QString("单次 in %1 at 1 s").arg(m.text), "one mark per pixel at 65535 counts",
                              QString("%1 marks, %2 pixels at 65535").arg(mark->dataCount()).arg(atTop));
            marks[m.text] = mark->dataCount();
            // The marks stay with their frame through the redraws of the scale commands and the
            // views.
            const struct { const char *action, *text; } redraws[] = {
                {"fitDisplayAct", "自适应显示"}, {"originalReduceDarkModeAct", "扣除背景"},
                {"currentReduceDarkModeAct", "处理后谱图"}, {"originalModeAct", "原始谱图"},
            };
            const int shownView = MainWindowProbe(d.window).workbenchState().displayMode();
            for (const auto &r : redraws) {
                d.press(d.action(r.action, r.text));
                QCPGraph *kept = plotCurve(clippedName);
                if (!kept || kept->dataCount() != atTop)
                    throw Failure(QString("%1 after 单次 at 1 s in %2").arg(r.text, m.text), QString("%1 marks kept").arg(atTop),
                                  kept ? QString("%1 marks").arg(kept->dataCount()) : QString("no mark"));
            }
            // Back to the view the frame was taken in.
            d.press(shownView == 2   ? d.action("originalReduceDarkModeAct", "扣除背景")
                    : shownView == 3 ? d.action("currentReduceDarkModeAct", "处理后谱图")
                                     : d.action("originalModeAct", "原始谱图"));
            d.press(d.action("maxDisplayAct", "最大化"));
            d.screenshot(QString(m.shot) + "-saturated");
        }
        s["marked pixels"] = marks;
        // Back to the transmission mode the steps after this one start from, with a clean frame.
        d.press(d.action("transRunningModeAct", "透射"));
        expect("透射", "running mode 11 and the panel idle", [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == 11 && d.idle(); },
               [&] { return QString("mode %1; %2").arg(MainWindowProbe(d.window).workbenchState().runningMode()).arg(d.stateText()); });
        setTime(50);
        d.single("a clean frame after the clipped ones");
    });

}

} // namespace

static Walk::WalkSteps registeredModesSaturation("59-modes-saturation", &walkModesSaturation);
