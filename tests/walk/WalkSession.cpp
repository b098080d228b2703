// One run of the workbench driven in-process: the program is started by the same start-up
// function as TarvexPlus, and the walk presses its actions and buttons as an operator would.
#include "WalkDriver.h"
#include "app/FixedWaits.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/widgets/Toast.h"

#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include "MainWindowProbe.h"

namespace Walk {

// The list is a function-local static, so it is built at the first call, whichever source file
// makes that call and even if it comes during static initialisation. It is returned by reference,
// so entries added through it stay. Their order here has no meaning, because firstSession() sorts
// a copy by key before running them.
std::vector<WalkStepsEntry> &registeredSteps()
{
    static std::vector<WalkStepsEntry> steps;
    return steps;
}

namespace {


// Rebuilds the frame from the scenario: dark level plus dark slope times t plus the Gaussian peaks
// times t, clipped at the converter's ceiling. Only devices[0] is modelled, so the record has to
// come from that spectrometer. Pixels within 8 noise widths of the ceiling are judged apart, since
// clipping would skew their mean and spread. With noise 10 and a ceiling of 65535, pixels below
// 65455 are kept, and they pass with residuals up to 60.5, a mean under 0.5 and a spread between 7
// and 13.
const char *const frameOracle = R"(
import json, sys, numpy as np
sc = json.load(open(sys.argv[1]))['devices'][0]
x = np.loadtxt(sys.argv[2]); y = np.loadtxt(sys.argv[3]); t = float(sys.argv[4])
i = np.arange(sc['pixelCount'], dtype=float)
nm = sum(c * i**k for k, c in enumerate(sc['wavelengthPolynomial']))
sig = np.zeros_like(nm)
for p in sc['peaks']:
    sig += p['countsPerMs'] * np.exp(-0.5 * ((nm - p['nm']) / p['width'])**2)
ceiling = 262144.0 if sc.get('dataType', 0) == 1 else 65535.0
model = np.clip(sc['darkLevel'] + sc['darkSlope'] * t + sig * t, 0, ceiling)
s = sc['noise']
if len(y) != len(model): print('frame of %d points, the simulator makes %d' % (len(y), len(model))); sys.exit()
if np.max(np.abs(x - nm)) > 1e-6: print('wavelengths differ from the polynomial by %g nm' % np.max(np.abs(x - nm))); sys.exit()
keep = model < ceiling - 8 * s
r = (y - model)[keep]
sat = np.abs(y - model)[~keep]
msg = 'max |residual| %.2f, mean %.3f, std %.3f (noise %.1f), %d saturated pixels off by at most %.1f' % (
    np.max(np.abs(r)), r.mean(), r.std(), s, (~keep).sum(), sat.max() if sat.size else 0)
ok = np.max(np.abs(r)) <= 6 * s + 0.5 and abs(r.mean()) < 0.5 and 0.7 * s < r.std() < 1.3 * s and (sat.size == 0 or sat.max() <= 6 * s + 0.5)
print(('ok ' if ok else '') + msg)
)";

// Takes the pixel nearest 435.8 nm in both frames and subtracts from each the modelled dark of its
// own integration time, because the dark grows with time too and would pull the ratio off. The
// ratio may stray 5 % from tb / ta: for 50 and 200 ms it has to lie between 3.8 and 4.2.
const char *const ratioOracle = R"(
import json, sys, numpy as np
sc = json.load(open(sys.argv[1]))['devices'][0]
x = np.loadtxt(sys.argv[2]); a = np.loadtxt(sys.argv[3]); b = np.loadtxt(sys.argv[4])
ta = float(sys.argv[5]); tb = float(sys.argv[6])
k = int(np.argmin(np.abs(x - 435.8)))
da = a[k] - (sc['darkLevel'] + sc['darkSlope'] * ta)
db = b[k] - (sc['darkLevel'] + sc['darkSlope'] * tb)
ratio = db / da
msg = 'the 435.8 nm line: %.0f counts at %g ms, %.0f at %g ms, ratio %.3f' % (da, ta, db, tb, ratio)
print(('ok ' if abs(ratio - tb / ta) < 0.05 * tb / ta else '') + msg)
)";

// Serves both directions, the exported file against the record and the imported record against the
// file. A row with any cell that is not a number, such as a caption, is skipped whole. Empty cells
// are dropped and the first two numbers of a row are its point. Differences are scaled by 5e-6 of
// the record's value, and the added 1e-9 keeps a zero in the record from dividing by zero.
const char *const csvOracle = R"(
import csv, sys, numpy as np
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))
pts = []
for r in rows:
    try:
        v = [float(c) for c in r if c.strip() != '']
    except ValueError:
        continue
    if len(v) >= 2: pts.append(v[:2])
pts = np.array(pts)
x = np.loadtxt(sys.argv[2]); y = np.loadtxt(sys.argv[3])
if pts.shape[0] != len(x): print('%d points in the file, %d in the record' % (pts.shape[0], len(x))); sys.exit()
# The file holds six significant digits: equal means equal to within half a unit of the sixth.
def worst(a, b): return np.max(np.abs(a - b) / (5e-6 * np.abs(b) + 1e-9))
dx = worst(pts[:, 0], x); dy = worst(pts[:, 1], y)
print(('ok ' if dx <= 1 and dy <= 1 else '') + '%d points; largest difference in units of the file precision: x %.3g y %.3g' % (len(x), dx, dy))
)";

// A JCAMP-DX export read by the reader written from the standard (tests/fileformats/spectrum_reader.py)
// and by the public reader jcampconverter under node: every point within 1e-6 of the record's.
const char *const jcampExportOracle = R"(
import json, subprocess, sys, numpy as np
path, xs, ys, reader, module = sys.argv[1:6]
x = np.loadtxt(xs); y = np.loadtxt(ys)
ns = {'__name__': 'reader'}
exec(open(reader).read(), ns)
std = ns['jcamp'](path)
js = ("const [m, p] = process.argv.slice(1); const { pathToFileURL } = await import('node:url');"
      "const { readFileSync } = await import('node:fs'); const { convert } = await import(pathToFileURL(m).href);"
      "const r = convert(readFileSync(p, 'latin1'));"
      "console.log(JSON.stringify(r.flatten.flatMap(e => e.spectra.map(s => ({x: Array.from(s.data.x), y: Array.from(s.data.y)})))));")
run = subprocess.run(['node', '--input-type=module', '-e', js, module, path], capture_output=True, text=True)
pub = json.loads(run.stdout) if run.returncode == 0 else []
def rel(a, b):  # relative difference; a zero only as zero
    d = np.abs(np.array(a) - b)
    return np.max(np.where(d == 0, 0.0, d / np.maximum(np.abs(b), 1e-300)))
def worst(b):
    return max(rel(b['x'], x), rel(b['y'], y)) if len(b['x']) == len(x) else float('inf')
ws = worst(std[0]) if len(std) == 1 else float('inf')
wp = worst(pub[0]) if len(pub) == 1 else float('inf')
form = '(XY..XY)' if b'(XY..XY)' in open(path, 'rb').read() else '(X++(Y..Y))'
print(('ok ' if ws <= 1e-6 and wp <= 1e-6 else '') + '%d points as %s; largest relative difference: standard reader %.2g, jcampconverter %.2g%s'
      % (len(x), form, ws, wp, '' if run.returncode == 0 else ' (node: %s)' % run.stderr[-300:]))
)";

// The points of a JCAMP-DX file of plain (AFFN) X++(Y..Y) lines and of an evenly spaced SPC file,
// read here from the files themselves.
const char *const importOracle = R"(
import sys, struct, re, numpy as np
kind, path = sys.argv[1], sys.argv[2]
x = np.loadtxt(sys.argv[3]); y = np.loadtxt(sys.argv[4])
if kind == 'jdx':
    h = {}; ys = []; data = False
    for line in open(path, encoding='latin-1'):
        line = line.strip()
        m = re.match(r'##([^=]+)=(.*)', line)
        if m:
            key = m.group(1).strip().upper().replace(' ', '')
            h[key] = m.group(2).strip(); data = key == 'XYDATA'; continue
        if data and line and not line.startswith('$$'):
            ys += [float(v) for v in line.split()[1:]]
    n = int(float(h['NPOINTS'])); fx = float(h['FIRSTX']); lx = float(h['LASTX'])
    ys = np.array(ys) * float(h.get('YFACTOR', 1))
else:
    b = open(path, 'rb').read()
    ftflg, fexp = b[0], struct.unpack_from('<b', b, 3)[0]
    n = struct.unpack_from('<i', b, 4)[0]; fx, lx = struct.unpack_from('<dd', b, 8)
    if ftflg & 0xc4: print('an SPC layout this check does not read (flags %#x)' % ftflg); sys.exit()
    raw = b[512 + 32: 512 + 32 + 4 * n]
    ys = np.frombuffer(raw, '<f4').astype(float) if fexp == -128 else np.frombuffer(raw, '<i4').astype(float) * 2.0 ** (fexp - 32)
xs = np.linspace(fx, lx, n)
if len(x) != n or len(y) != n: print('the file holds %d points, the record %d' % (n, len(x))); sys.exit()
if (x[0] > x[-1]) != (xs[0] > xs[-1]): x, y = x[::-1], y[::-1]
dx = np.max(np.abs(x - xs)) / max(1e-9, abs(xs[1] - xs[0]))
dy = np.max(np.abs(y - ys) / np.maximum(1e-9, np.max(np.abs(ys))))
print(('ok ' if dx < 1e-3 and dy < 1e-6 else '') + '%d points from %g to %g; largest x difference %.2g of a step, y %.2g of the largest' % (n, fx, lx, dx, dy))
)";

} // namespace

// The steps build on one another, so their order matters. The integration-time step leaves 200 ms
// in force for the later ones, the Raman step leaves the mode and background that the baseline and
// peak steps use, and the exported CSV is what the first import reads. The language change comes
// last, because the steps before it find controls and status lines by their Chinese wording.
void Driver::firstSession()
{
    ConfigManager *store = ConfigManager::getInstance();
    // Both signals are counted because the state they leave can look just like the state before
    // them: a rescan lists the same devices, and a new frame replaces one of the same size. Steps
    // compare a counter with its value before the press. The lambdas have no context object and
    // use this, so the Driver has to outlive the panels, which the static one in runSession()
    // does.
    QObject::connect(panelsOf(window).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
    QObject::connect(panel(), &DevicePanel::spectrometersListed, [this] { ++listed; });
    // The path of the scenario JSON, handed to the frame and ratio oracles as their first
    // argument, so that they compute from the description of the simulated devices and not from
    // numbers repeated here.
    const QString scenario = qEnvironmentVariable("TARVEX_SIM_DEVICES");

    step("start-up: chooser answered 仅光谱仪, the scan lists the spectrometer", [&](QJsonObject &s) {
        WelcomeDialog *chooser = nullptr;
        expect("the first start", "the running-mode chooser shown", [&] {
            // The program creates the chooser itself, so the walk has no pointer to it and
            // searches the top-level widgets by type. The visibility test passes over an instance
            // that exists but is not on screen yet.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<WelcomeDialog *>(w); d && d->isVisible())
                    chooser = d;
            return chooser != nullptr;
        }, [] { return QString("no chooser"); });
        // The start-up notices are tips: none may stand over the chooser's answers.
        auto covered = [chooser] {
            // Collects one line for each pair of a visible tip and an answer it overlaps. An empty
            // list therefore means both answers can be reached, and a list with entries doubles as
            // the failure text.
            QStringList over;
            for (QWidget *answer : {static_cast<QWidget *>(chooser->findChild<QPushButton *>("okButton")),
                                    static_cast<QWidget *>(chooser->findChild<QCheckBox *>("noticeCheck"))}) {
                // A tip is a top-level window whose frameGeometry() is in screen coordinates,
                // while a button's own geometry is relative to its parent. mapToGlobal() brings
                // the button into the same coordinates, without which the intersection would
                // compare unrelated rectangles.
                const QRect at(answer->mapToGlobal(QPoint(0, 0)), answer->size());
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *tip = qobject_cast<Toast *>(w); tip && tip->isVisible() && tip->frameGeometry().intersects(at))
                        over << QString("\"%1\" over %2").arg(tip->label()->text(), answer->objectName());
            }
            return over;
        };
        expect("the running-mode chooser shown", "no tip over its 确定 button or its 下次不再显示 box",
               [&] { return covered().isEmpty(); }, [&] { return covered().join("; "); });
        screenshot("chooser");
        setChecked(chooser->findChild<QRadioButton *>("normalRadio"), true, "仅光谱仪");
        setChecked(chooser->findChild<QCheckBox *>("noticeCheck"), true, "下次不再显示");
        QTest::mouseClick(chooser->findChild<QPushButton *>("okButton"), Qt::LeftButton);
        // The mode is checked in two places, the workbench state and the tick of the menu action,
        // so a chooser that sets one without the other does not pass.
        expect("确定 in the chooser", "the chooser closed and running mode 0 (仅光谱仪)",
               [&] { return !chooser->isVisible() && MainWindowProbe(window).workbenchState().runningMode() == 0 && window->action("normalRunningModeAct")->isChecked(); },
               [&] { return QString("chooser %1, running mode %2").arg(chooser->isVisible() ? "shown" : "closed").arg(MainWindowProbe(window).workbenchState().runningMode()); });
        auto *combo = widget<QComboBox>("deviceCombo");
        // Reads the list anew at each call, so a failure text shows what the combo box holds at
        // the moment of failing and not what it held when the step began.
        auto items = [combo] {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
            return texts.join(", ");
        };
        // The broad-range spectrometer first and chosen, as an operator starting the program finds
        // it; the Raman spectrometer beside it.
        expect("the start-up scan",
               "the scenario's spectrometers SIM2048 (serial SIM0001, chosen) and SIM1024R (SIM0002) listed and the panel idle",
               [&] {
                   // The order counts as well as the content: SIM0001 has to be item 0 and the
                   // current one, because the next steps acquire without choosing a spectrometer
                   // and expect its 2048 points.
                   return combo->count() == 2 && combo->itemText(0).contains("SIM2048-") && combo->itemText(0).contains("SIM0001") &&
                          combo->itemText(1).contains("SIM1024R") && combo->itemText(1).contains("SIM0002") &&
                          combo->currentIndex() == 0 && idle();
               },
               [&] { return QString("%1 listed (%2), %3 chosen; %4").arg(combo->count()).arg(items()).arg(combo->currentText()).arg(stateText()); });
        s["device"] = combo->currentText();
        s["listed"] = items();
    });

    step("USB驱动光谱仪扫描", [&](QJsonObject &s) {
        // The combo box already holds both spectrometers from the start-up scan, so its content
        // alone cannot show that a second scan ran. The expectation below also asks for listed to
        // have risen above this value.
        const int before = listed;
        // What an acquisition left there must not stand for the scan.
        widget<QLabel>("statusTextLabel")->setText("操作完成");
        press(action("scanDeviceAct", "USB驱动光谱仪扫描"));
        auto *combo = widget<QComboBox>("deviceCombo");
        expect("USB驱动光谱仪扫描", "both spectrometers listed again, the broad-range one chosen, and the panel idle",
               [&] { return listed > before && combo->count() == 2 && combo->currentText().contains("SIM0001") && idle(); },
               [&] { return QString("%1 scans finished, %2 listed, %3 chosen; %4").arg(listed - before).arg(combo->count()).arg(combo->currentText()).arg(stateText()); });
        s["device"] = combo->currentText();
        expectStatus("USB驱动光谱仪扫描", "USB驱动光谱仪扫描：完成，找到2台设备");
        s["statusLine"] = statusText();
    });

    step("串口光谱仪扫描", [&](QJsonObject &s) {
        widget<QLabel>("statusTextLabel")->setText("操作完成");
        press(action("serialConnectAct", "串口光谱仪扫描"));
        // The scenario lists no serial port: the command says so rather than leaving the last line.
        expectStatus("串口光谱仪扫描", "没有找到串口光谱仪");
        s["statusLine"] = statusText();
    });

    step("dark acquisition (激光关闭, 单次, then 保存暗光谱)", [&](QJsonObject &s) {
        // Plain spectra without the on-board laser: "激光自动" would switch it on for every
        // acquisition, in any running mode.
        setChecked(widget<QRadioButton>("laserOffRadio"), true, "激光关闭");
        // In spectrometer-only mode "保存暗光谱" keeps a dark reference from an acquisition (the
        // simulated device has no shutter, so the walk takes the lit scene); "保存背景" is Raman's.
        single("the frame for the dark");
        // The pointer is kept because the step also waits for the action to be enabled again. A
        // stored dark alone would let the walk press the next button while this command is still
        // finishing.
        QAction *dark = action("signalDarkCollectAct", "保存暗光谱");
        press(dark);
        expect("保存暗光谱", "a stored dark spectrum of 2048 points and the panel idle",
               [&] { return panel()->session().spectra().darkSpectrum().size() == 2048 && idle() && dark->isEnabled(); },
               [&] { return QString("dark of %1 points; %2").arg(panel()->session().spectra().darkSpectrum().size()).arg(stateText()); });
        expectStatus("保存暗光谱", "保存暗光谱：完成");
        s["statusLine"] = statusText();

        // The dark-subtracted view shows the stored dark itself beside what is left of a frame.
        const int shownMode = MainWindowProbe(window).workbenchState().displayMode();
        // The display mode read just above is put back at the end of the step, so the later steps
        // see the plot as they would without this detour.
        press(action("originalReduceDarkModeAct", "扣除背景"));
        single("the frame over the dark");
        // The curve is looked up by name at each call and no pointer is kept, so a graph that the
        // plot has dropped or replaced between two calls is not touched. A missing panel, a
        // missing plot and a missing curve all give nullptr, which the expectation reads as "no
        // such curve".
        auto darkCurve = [&]() -> QCPGraph * {
            QCustomPlot *plot = window->visualizePanel() ? window->visualizePanel()->findChild<QCustomPlot *>(QStringLiteral("customPlot")) : nullptr;
            for (int g = 0; plot && g < plot->graphCount(); ++g)
                if (plot->graph(g)->name() == QString::fromUtf8("暗光谱"))
                    return plot->graph(g);
            return nullptr;
        };
        // The dark's own curve is named the dark; the live curve says the dark is off it.
        expect("扣除背景", "the curve \"暗光谱\" of 2048 points", [&] { return darkCurve() && darkCurve()->dataCount() == 2048; },
               [&] { return QString(darkCurve() ? "a curve of %1 points" : "no such curve").arg(darkCurve() ? darkCurve()->dataCount() : 0); });
        // Undoes the switch to 扣除背景: display mode 1 goes back through the 原始谱图 action, and any
        // other mode through 处理后谱图.
        press(action(shownMode == 1 ? "originalModeAct" : "currentReduceDarkModeAct", shownMode == 1 ? "原始谱图" : "处理后谱图"));
    });

    step("单次: one record equal to the simulator's frame", [&](QJsonObject &s) {
        single("first");
        // Record 0 is where the walk reads the live spectrum in this and the later steps. The
        // arrays are fetched after single() has returned, so they belong to the frame just taken.
        const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
        // Counts the records that carry the id of the last acquisition. Zero would mean that the
        // frame was not filed under its id, and two that it was filed twice, so anything but one
        // fails.
        int withId = 0;
        for (const SpectrumRecord &r : panelsOf(window).dataSource->recordList())
            if (r.value(RecordKey::Id).toUuid() == MainWindowProbe(window).workbenchState().lastAcquisitionId())
                ++withId;
        if (withId != 1)
            throw Failure("单次", "one record of the acquisition", QString::number(withId));
        // The time is taken from the panel's value in force and not from the text of the spin box,
        // because the model scales with the exposure actually used. It is held in microseconds and
        // the oracle wants milliseconds: 50000 becomes 50.
        const double t = double(panel()->integrationTimeInForceUs()) / 1000.0;
        // The raw spectrum is compared, since the model includes the dark that processing may
        // remove. Seventeen significant digits carry a double through text without loss.
        s["check"] = pythonCheck("单次: the record against the simulator's frame", frameOracle,
                                 {scenario, writeNumbers(file("single-x.txt"), a.wavelengths),
                                  writeNumbers(file("single-y.txt"), a.rawSpectra), QString::number(t, 'g', 17)});
        s["integrationMs"] = t;
    });

    step("连续: five frames, then stop", [&](QJsonObject &s) {
        QAction *cont = action("continueCollectAct", "连续");
        // The frames are counted from here, so those committed by earlier steps do not help to
        // reach five. The test is "at least", since further frames can arrive between two looks at
        // the counter.
        const int before = commits;
        press(cont);
        expect("连续", "at least five frames committed", [&] { return commits >= before + 5; },
               [&] { return stateText(); });
        expectStatus("连续 with its frames", "连续：采集中");
        // The same action starts and stops the acquisition, so this second press is the stop. The
        // step then waits for the idle state, because a frame may still be under way when the
        // button is pressed.
        press(cont);
        expect("停止", "the acquisition stopped and idle", [&] { return idle() && cont->isEnabled(); },
               [&] { return stateText(); });
        expectStatus("停止", "停止：完成");
        // Read after the stop, so the number includes frames that came in after the fifth and is
        // usually larger than five.
        s["frames"] = commits - before;
    });

    step("一机多光谱模式: refused with its reason, and 单次 still acquires", [&](QJsonObject &s) {
        QAction *mode = action("multiSpectrumAct", "一机多光谱模式");
        // The length of the prompt log before the press tells a new box from an old one. Without
        // it, a message left by an earlier step could pass for the refusal.
        const int told = prompter->log.size();
        press(mode);
        // The tick of the action and the stored setting are tested separately, because a refusal
        // that only unticks the menu would leave the mode switched on in the configuration.
        if (mode->isChecked() || store->getMultiSpectrum() != 0)
            throw Failure("一机多光谱模式", "the mode left off", "it is on");
        const QString box = prompter->log.size() > told ? prompter->log.last().toObject()["text"].toString() : QString();
        if (!box.contains("一机多光谱模式不可用"))
            throw Failure("一机多光谱模式", "a box with the reason", box.isEmpty() ? QString("no box") : box);
        s["told"] = box;
        single("after the refused mode");
    });

    step("integration time 50 -> 200 ms: the peak grows fourfold", [&](QJsonObject &s) {
        auto *unit = widget<QComboBox>("integrationUnitCombo");
        auto *spin = widget<QSpinBox>("integrationSpin");
        // The unit is set before any number is typed, because the number is read in the unit
        // shown: 50 has to mean 50 ms, which the expectation below checks as 50000 us.
        chooseText(unit, "ms", "the integration unit");
        QVector<QVector<double>> frames;
        QVector<double> x;
        for (int ms : {50, 200}) {
            typeInto(spin, QString::number(ms));
            // Typing only changes the field. The walk waits until the panel reports the new time
            // in force, otherwise the next frame could still be exposed with the old one and the
            // ratio would come out near 1 instead of 4.
            expect("积分时间 " + QString::number(ms), QString::number(ms * 1000) + " us in force",
                   [&] { return panel()->integrationTimeInForceUs() == quint64(ms) * 1000; },
                   [&] { return QString::number(panel()->integrationTimeInForceUs()) + " us"; });
            single(QString::number(ms) + " ms");
            const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
            // The frames are appended in the order of the loop, so frames[0] is the 50 ms one and
            // frames[1] the 200 ms one, matching the times "50" and "200" passed to the oracle.
            // The wavelengths are simply overwritten, as both frames share one axis.
            frames << a.rawSpectra;
            x = a.wavelengths;
        }
        s["check"] = pythonCheck("积分时间 50 -> 200 ms", ratioOracle,
                                 {scenario, writeNumbers(file("it-x.txt"), x), writeNumbers(file("it-50.txt"), frames[0]),
                                  writeNumbers(file("it-200.txt"), frames[1]), "50", "200"});
    });

    step("Raman mode on the Raman spectrometer, 激光常亮, 单次: the strongest line at 1001 cm-1", [&](QJsonObject &s) {
        press(action("ramanRunningModeAct", "拉曼"));
        // A listed laser is part of the condition because this step goes on to switch the laser
        // on. The mode number alone changes without saying anything about the devices.
        expect("拉曼", "running mode 1, the spectrometer and the laser listed and the panel idle",
               [&] { return MainWindowProbe(window).workbenchState().runningMode() == 1 && idle() && listedIn("laserDeviceCombo") > 0; },
               [&] { return QString("mode %1, %2 lasers; %3").arg(MainWindowProbe(window).workbenchState().runningMode()).arg(listedIn("laserDeviceCombo")).arg(stateText()); });
        // The spectrometer whose band lies just above the 785 nm laser, at 200 ms as the broad one.
        chooseText(widget<QComboBox>("deviceCombo"), "SIM0002", "光谱仪");
        expect("光谱仪 SIM1024R", "the Raman spectrometer chosen and the panel idle",
               [&] { return MainWindowProbe(window).workbenchState().selectedSpectrometer().contains("SIM0002") && idle(); },
               [&] { return QString("%1 chosen; %2").arg(MainWindowProbe(window).workbenchState().selectedSpectrometer()).arg(stateText()); });
        s["device"] = MainWindowProbe(window).workbenchState().selectedSpectrometer();
        auto *spin = widget<QSpinBox>("integrationSpin");
        chooseText(widget<QComboBox>("integrationUnitCombo"), "ms", "the integration unit");
        typeInto(spin, "200");
        expect("积分时间 200", "200000 us in force", [&] { return panel()->integrationTimeInForceUs() == 200000; },
               [&] { return QString::number(panel()->integrationTimeInForceUs()) + " us"; });
        // The background first, with the laser off ("保存背景" keeps it from an acquisition), then
        // the sample with the laser held on.
        setChecked(widget<QRadioButton>("laserOffRadio"), true, "激光关闭");
        single("the background");
        // A copy of the dark as it stands before 保存背景. The new one has to differ from it as well
        // as have 1024 points, so a background that was already there cannot pass for the one just
        // stored.
        const QVector<double> darkBefore = panel()->session().spectra().darkSpectrum();
        QAction *background = action("darkCollectAct", "保存背景");
        press(background);
        expect("保存背景", "a new background of the Raman spectrometer's 1024 points and the panel idle",
               [&] {
                   const QVector<double> d = panel()->session().spectra().darkSpectrum();
                   return d.size() == 1024 && d != darkBefore && idle() && background->isEnabled();
               },
               [&] { return QString("background of %1 points; %2").arg(panel()->session().spectra().darkSpectrum().size()).arg(stateText()); });
        expectStatus("保存背景", "保存背景：完成");
        setChecked(widget<QRadioButton>("laserOnRadio"), true, "激光常亮");
        single("Raman");
        const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
        // The position of the largest value is used below as an index into the shifts, so the two
        // arrays have to be of equal length and not empty before it is taken.
        if (a.processedSpectra.isEmpty() || a.processedSpectra.size() != a.processedRamanShifts.size())
            throw Failure("单次 in Raman mode", "a processed spectrum on a Raman-shift axis",
                          QString("%1 values on %2 shifts").arg(a.processedSpectra.size()).arg(a.processedRamanShifts.size()));
        // The distance from the first element to the largest one is its index: in 3, 9, 4 the
        // maximum stands at index 1. Of equal maxima the first counts.
        const int top = int(std::max_element(a.processedSpectra.begin(), a.processedSpectra.end()) - a.processedSpectra.begin());
        const double shift = a.processedRamanShifts[top];
        s["strongestShift"] = shift;
        s["strongestCounts"] = a.processedSpectra[top];
        if (std::abs(shift - 1001.0) > 3.0)
            throw Failure("单次 in Raman mode", "the strongest line within 3 cm-1 of 1001 cm-1",
                          QString("%1 cm-1 (%2 counts)").arg(shift).arg(a.processedSpectra[top]));

        // The axis spans the Raman range of the laser, and the lines spread over it rather than
        // crowding into its last tenth: on the plot as on the record.
        const auto [lowest, highest] = std::minmax_element(a.processedRamanShifts.begin(), a.processedRamanShifts.end());
        // The extremes are searched for and not read from the two ends of the array, so the check
        // holds whether the shifts rise or fall along the pixels.
        const double from = *lowest, to = *highest;
        s["axis"] = QString("%1 .. %2 cm-1").arg(from, 0, 'f', 1).arg(to, 0, 'f', 1);
        // The condition is written as the negation of the wanted range so that a NaN at either end
        // fails too. Every comparison with NaN is false, and a test for values outside the range
        // would let it through.
        if (!(from >= 0.0 && from <= 100.0 && to >= 2500.0 && to <= 3500.0))
            throw Failure("单次 in Raman mode", "a Raman-shift axis from 0-100 to 2500-3500 cm-1", s["axis"].toString());
        // The axis type is remembered because the step changes the plot to Raman shift for its own
        // checks and picture. chooseUnit() at the end of the step puts it back for the steps that
        // follow.
        const int axisBefore = ConfigManager::getInstance()->getXAxisType();
        setChecked(widget<QRadioButton>("ramanShiftButton"), true, "拉曼位移(cm-1)");
        press(action("maxDisplayAct", "最大化"));
        QCustomPlot *plot = window->visualizePanel()->findChild<QCustomPlot *>(QStringLiteral("customPlot"));
        // The range is read after 最大化 has been pressed, since it is the view set by that action
        // which is judged here, not the zoom left by the earlier steps.
        const QCPRange shown = plot->xAxis->range();
        s["plotAxis"] = QString("%1 .. %2 cm-1").arg(shown.lower, 0, 'f', 1).arg(shown.upper, 0, 'f', 1);
        if (!(shown.lower >= -100.0 && shown.lower <= 100.0 && shown.upper >= 2500.0 && shown.upper <= 3500.0))
            throw Failure("拉曼位移(cm-1) and 最大化", "the plot's x axis over about 100-2500 cm-1", s["plotAxis"].toString());
        QStringList places;
        for (double line : {620.0, 1001.0, 1031.0, 1155.0, 1583.0, 1602.0}) {
            // The position as a fraction of the axis, 0 at its left end and 1 at its right. On an
            // axis from 0 to 3000 the 620 line lies at 0.21 and the 1602 line at 0.53, both well
            // inside the accepted 0.1 to 0.9.
            const double place = (line - shown.lower) / shown.size();
            places << QString("%1 at %2").arg(line).arg(place, 0, 'f', 2);
            if (place < 0.1 || place > 0.9)
                throw Failure("拉曼位移(cm-1) and 最大化", "every main line inside the plot and off its edge tenths",
                              QString("%1 cm-1 at %2 of the axis").arg(line).arg(place, 0, 'f', 3));
        }
        s["linePlaces"] = places.join(", ");
        s["shiftScreenshot"] = screenshot("raman-shift-axis");
        window->visualizePanel()->chooseUnit(axisBefore);
    });

    step("airPLS baseline and Whittaker smoothing: the baseline near 0", [&](QJsonObject &s) {
        press(action("currentReduceDarkModeAct", "处理后谱图"));
        // The group boxes are switches as well as frames: ticking the outer one turns on
        // processing after each acquisition, and the inner ones add the baseline and smoothing
        // stages. They are set before single(), because it is the newly acquired frame that gets
        // processed.
        setChecked(widget<QGroupBox>("autoProcessBox"), true, "数据处理[采集数据后自动数据处理]");
        setChecked(widget<QGroupBox>("baselineBox"), true, "2 - 基线处理(去包络)");
        chooseText(widget<QComboBox>("baselineMethodBox"), "airPLS", "the baseline method");
        setChecked(widget<QGroupBox>("smoothBox"), true, "3 - 平滑滤波");
        // The Whittaker smoother is the first item, "Whatter平滑".
        chooseText(widget<QComboBox>("smoothMethodBox"), "Whatter", "the smoothing method");
        // A light smoothing: the lines lie a pixel or two wide, and 1031 cm-1 sits beside 1001.
        typeInto(widget<QLineEdit>("smoothLambdaEdit"), "1");
        single("processed");
        const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
        QVector<double> region;
        // The loop stops at the shorter of the two arrays, so a mismatch in length cannot lead
        // past an end. The window from 1220 to 1540 cm-1 lies between the lines at 1155 and 1583,
        // so what remains there is baseline and noise.
        for (int i = 0; i < a.processedSpectra.size() && i < a.processedRamanShifts.size(); ++i)
            if (a.processedRamanShifts[i] > 1220 && a.processedRamanShifts[i] < 1540)
                region << a.processedSpectra[i];
        // This has to come before the median and the mean, because an empty region has no element
        // to index and would make the mean a division by zero.
        if (region.isEmpty())
            throw Failure("单次 with airPLS and Whittaker", "processed values between 1220 and 1540 cm-1", "none");
        std::sort(region.begin(), region.end());
        // The values are sorted, so the middle one is the median. With an even count it is the
        // upper of the two middle values: of four, the third.
        const double median = region[region.size() / 2];
        // The median shows a baseline that sits too high or too low as a whole. The mean of the
        // absolute values also catches waves around zero, which would cancel in a signed mean: -20
        // and 20 average to 0, but their absolute values to 20.
        double meanAbs = 0;
        for (double v : region)
            meanAbs += std::abs(v);
        meanAbs /= region.size();
        s["baselineMedian"] = median;
        s["baselineMeanAbs"] = meanAbs;
        if (std::abs(median) > 5.0 || meanAbs > 10.0)
            throw Failure("单次 with airPLS and Whittaker", "the line-free region 1220-1540 cm-1 within a few counts of 0",
                          QString("median %1, mean |value| %2").arg(median).arg(meanAbs));
    });

    step("peak marking at 1500 counts: the polystyrene lines", [&](QJsonObject &s) {
        setChecked(widget<QGroupBox>("findPeakBox"), true, "标峰");
        setChecked(widget<QRadioButton>("minPeakRadio"), true, "最小峰Y值");
        typeInto(widget<QLineEdit>("minPeakEdit"), "1500");
        single("peaks");
        const double lines[] = {620, 1001, 1031, 1155, 1602};
        // Declared outside the lambda because missing() fills it as a side effect. The failure
        // text and the step's result can then show the peaks that the last evaluation saw.
        QString found;
        auto missing = [&] {
            QStringList absent;
            const QVector<PeakRecord> peaks = MainWindowProbe(window).recordLinks().peaks();
            // missing() can run many times while the walk waits, so the text is emptied at each
            // run and does not pile up the peaks of earlier ones.
            found.clear();
            // Only the position of the shown x axis is set; a wavelength is turned into its shift.
            const double excitation = 1e7 / panel()->lightControls().excitationWavelength();
            // The peaks of the shown (processed) spectrum of the live record, by sample index.
            const QVector<double> shownX = panelsOf(window).dataSource->arraysAt(0).processedRamanShifts;
            // Gives a peak's Raman shift from whichever position it carries: the shift itself,
            // else the wavelength, else the sample index on the shown axis. The shift is the
            // difference of two wavenumbers, so with a laser at 785 nm (12738.9 cm-1) a peak at
            // 852 nm (11737.1 cm-1) lies at 1001.8 cm-1. An index outside the axis gives 0, which
            // is near none of the expected lines.
            auto shiftOf = [&](const PeakRecord &p) {
                if (p.peakRamanShift != 0.0)
                    return p.peakRamanShift;
                if (p.peakWavelength > 0.0)
                    return excitation - 1e7 / p.peakWavelength;
                return p.peakIndex >= 0 && p.peakIndex < shownX.size() ? shownX[p.peakIndex] : 0.0;
            };
            for (const PeakRecord &p : peaks)
                found += QString("%1 (index %2, wavenumber %3, %4 counts) ").arg(shiftOf(p), 0, 'f', 1).arg(p.peakIndex).arg(p.peakWavenumber).arg(p.peakIntensity, 0, 'f', 0);
            // Each expected line needs at least one peak within 3 cm-1. Further peaks are allowed,
            // and they show up only in the text of what was found.
            for (double line : lines) {
                bool hit = false;
                for (const PeakRecord &p : peaks)
                    hit = hit || std::abs(shiftOf(p) - line) <= 3.0;
                if (!hit)
                    absent << QString::number(line);
            }
            return absent;
        };
        expect("标峰 at 1500", "peaks within 3 cm-1 of 620, 1001, 1031, 1155 and 1602 cm-1",
               [&] { return missing().isEmpty(); },
               [&] { return "missing " + missing().join(", ") + "; found " + found; });
        s["peaks"] = found.trimmed();
    });

    // The other modes measure in the visible band: the broad-range spectrometer again, at the
    // time it was left at.
    step("光谱仪: the broad-range spectrometer chosen again", [&](QJsonObject &s) {
        chooseText(widget<QComboBox>("deviceCombo"), "SIM0001", "光谱仪");
        // The 200 ms are asked for here and not typed again, because the colour step and the
        // exports start from the state of this spectrometer. A device that came back with another
        // time would fail at this point and not in a later step.
        expect("光谱仪 SIM2048", "the broad-range spectrometer chosen at 200 ms and the panel idle",
               [&] {
                   return MainWindowProbe(window).workbenchState().selectedSpectrometer().contains("SIM0001") &&
                          panel()->integrationTimeInForceUs() == 200000 && idle();
               },
               [&] {
                   return QString("%1 chosen at %2 us; %3").arg(MainWindowProbe(window).workbenchState().selectedSpectrometer())
                       .arg(panel()->integrationTimeInForceUs()).arg(stateText());
               });
        s["device"] = MainWindowProbe(window).workbenchState().selectedSpectrometer();
    });

    // The current record as shown, exported through 导出光谱数据 into path.
    const auto exportCurrent = [&](const QString &path, QVector<double> *x, QVector<double> *y) {
        // A file left by an earlier run would meet the test for a size above zero at once, so it
        // is removed first. The file seen afterwards then has to come from this export.
        QFile::remove(path);
        // The points as shown are copied before the export starts, and the caller compares the
        // written file with these copies.
        const int index = panelsOf(window).dataSourcePanel->getCurrentIndex();
        displayed(index, x, y);
        if (x->isEmpty())
            throw Failure("导出光谱数据", "a current record with points", QString("record %1 with none").arg(index));
        // The answers are queued before the press, because the questions come up while the action
        // is running and the walk has no chance to reply in between. The choice goes first and the
        // path second.
        prompter->choiceAnswers << 0;
        prompter->pathAnswers << path;
        press(action("saveCurrentSpecAct", "导出光谱数据"));
        expect("导出光谱数据", "the file " + path, [&] { return QFileInfo(path).size() > 0; },
               [&] { return QString("no file"); });
    };

    step("导出光谱数据: a CSV equal to the record", [&](QJsonObject &s) {
        const QString csvPath = file("export.csv");
        QVector<double> x, y;
        exportCurrent(csvPath, &x, &y);
        expectStatus("导出光谱数据", "导出光谱数据：完成");
        s["check"] = pythonCheck("导出光谱数据", csvOracle,
                                 {csvPath, writeNumbers(file("export-x.txt"), x), writeNumbers(file("export-y.txt"), y)});
    });

    // On the live frame's pixel axis (even), its wavelength axis and its Raman shifts (both uneven).
    step("导出光谱数据: JCAMP-DX files of the live frame that public readers read point by point", [&](QJsonObject &s) {
        // The loop below changes the stored axis type and the unit of the plot for each export.
        // Both are put back after it, so that the imports start from the axis in use before.
        const int axisBefore = ConfigManager::getInstance()->getXAxisType();
        // The environment variable wins when it is set, and the macro of the same name, fixed when
        // the walk was built, is only the default.
        const QString npm = qEnvironmentVariable("TARVEX_NPM_DIR", TARVEX_NPM_DIR);
        // If the axis in use is already the wavelength or the Raman shift, it is exported twice,
        // and the second pass replaces the file and the entry of the first.
        for (const int axis : {axisBefore, int(XAXIS_WAVELENGTH), int(XAXIS_RAMAN_SHIFT)}) {
            ConfigManager::getInstance()->setXAxisType(axis);
            window->visualizePanel()->chooseUnit(axis);
            // Each axis has its own exported file, which stays for inspection. The files with the
            // numbers share their names between passes, which works because the oracle has run
            // before the next pass overwrites them.
            const QString path = file(QString("export-%1.jdx").arg(axis));
            QVector<double> x, y;
            exportCurrent(path, &x, &y);
            s[QString("axis %1").arg(axis)] =
                pythonCheck("导出光谱数据 JCAMP-DX", jcampExportOracle,
                            {path, writeNumbers(file("export-jdx-x.txt"), x), writeNumbers(file("export-jdx-y.txt"), y),
                             Walk::sourceDir() + "/tests/fileformats/spectrum_reader.py",
                             npm + "/node_modules/jcampconverter/dist/jcampconverter.js"});
        }
        ConfigManager::getInstance()->setXAxisType(axisBefore);
        window->visualizePanel()->chooseUnit(axisBefore);
    });

    // Each file is drawn on the axis it declares (a CSV caption, JCAMP-DX XUNITS, the SPC x type),
    // without a question; one record per data block or subfile.
    struct Imported
    {
        // The file name up to its last dot, such as "fixinc2" for fixinc2.jdx. It names the
        // screenshot and the entry in the step's result.
        QString stem;
        // The records are kept by id and not by index, because the picture step has to find them
        // again among the items of the record tree.
        QList<QUuid> ids;
        // The axis type in force right after the import, which is the one the file declared. It is
        // -1 until the import has finished.
        int axis;
    };
    // Filled by the import steps and read by the picture step after them. The lambdas hold it by
    // reference, so it has to live in this function and be declared before them.
    QList<Imported> imported;
    // Runs one import as a step of its own. The kind selects the oracle and names the files with
    // the numbers, and records is how many records the file has to yield. Only files with a single
    // record are compared point by point, the others by count, names and status line.
    auto importStep = [&](const QString &name, const QString &path, const QString &filter, const QString &kind,
                          int records = 1) {
        step(name, [&](QJsonObject &s) {
            // New records are expected behind the existing ones, so this count is also the index
            // of the first of them. With 7 records before and 5 imported, the loop below reads
            // indices 7 to 11.
            const int before = panelsOf(window).dataSource->count();
            Imported files{QFileInfo(path).completeBaseName(), {}, -1};
            prompter->pathAnswers << path;
            prompter->filterAnswers << filter;
            // The prompt about 数据处理 is answered No so that the imported values stay as the file
            // gives them. Processed values would no longer match what the oracle reads from the
            // file.
            prompter->answer("数据处理", QMessageBox::No);
            press(action("openRawFileAct", "导入光谱数据"));
            expect("导入光谱数据 " + QFileInfo(path).fileName(), QString("%1 more record(s)").arg(records),
                   [&] { return panelsOf(window).dataSource->count() == before + records; },
                   [&] { return QString("%1 records, %2 before").arg(panelsOf(window).dataSource->count()).arg(before); });
            // The status line tells this import's own result.
            expectStatus("导入光谱数据 " + QFileInfo(path).fileName(), QString("导入光谱数据：完成，导入的谱图：%1").arg(records));
            s["statusLine"] = statusText();
            s["xAxisType"] = ConfigManager::getInstance()->getXAxisType();
            QStringList names;
            for (int i = before; i < before + records; ++i) {
                names << panelsOf(window).dataSource->recordAt(i).value(RecordKey::Name).toString();
                files.ids << panelsOf(window).dataSource->recordAt(i).value(RecordKey::Id).toUuid();
            }
            s["records"] = names.join(", ");
            files.axis = ConfigManager::getInstance()->getXAxisType();
            // The entry is added before the early return for files with several records, so those
            // files get their picture too.
            imported << files;
            if (records != 1)
                return;
            QVector<double> x, y;
            displayed(before, &x, &y);
            // The shown x axis is the file's own; only a pixel axis (a file naming no unit, confirmed
            // as Raman-shift data) shows other values than the file's abscissae.
            const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(before);
            s["xArray"] = "shown";
            // On the pixel axis the shown x values are only pixel positions, so the file's
            // abscissae are looked for in the shift arrays, the processed ones first. An array is
            // used only if it has as many points as y. If neither has, x stays as shown and the
            // oracle reports the difference.
            if (ConfigManager::getInstance()->getXAxisType() == 0) {
                if (a.processedRamanShifts.size() == y.size())
                    x = a.processedRamanShifts, s["xArray"] = "processedRamanShifts";
                else if (a.ramanShifts.size() == y.size())
                    x = a.ramanShifts, s["xArray"] = "ramanShifts";
            }
            const QString stem = "import-" + kind;
            // A CSV is read by column and goes to the same oracle as the export. The other kinds
            // go to the import oracle, which takes the kind as its first argument to choose
            // between its JCAMP-DX and its SPC reading.
            if (kind == "csv")
                s["check"] = pythonCheck("导入光谱数据 " + path, csvOracle,
                                         {path, writeNumbers(file(stem + "-x.txt"), x), writeNumbers(file(stem + "-y.txt"), y)});
            else
                s["check"] = pythonCheck("导入光谱数据 " + path, importOracle,
                                         {kind, path, writeNumbers(file(stem + "-x.txt"), x), writeNumbers(file(stem + "-y.txt"), y)});
        });
    };
    const QString samples = sourceDir() + "/tests/data/samples";
    // Reads back the file written by the CSV export step above, so it needs that step to have run
    // in the same session.
    importStep("导入光谱数据: the exported CSV", file("export.csv"), "CSV File(*.csv)", "csv");
    importStep("导入光谱数据: a JCAMP-DX file", samples + "/jcamp/fixinc2.jdx", "JCAMP - DX(*.dx *.jdx)", "jdx");
    importStep("导入光谱数据: an SPC file", samples + "/spc/RAMAN.SPC", "SPC File(*.spc)", "spc");
    importStep("导入光谱数据: a JCAMP-DX file of five blocks", samples + "/jcamp/blckpac1.jdx", "JCAMP - DX(*.dx *.jdx)",
               "jdx", 5);
    importStep("导入光谱数据: an SPC file of 32 spectra", samples + "/spc/m_evenz.spc", "SPC File(*.spc)", "spc", 32);

    // The pictures of the imports: each file's records alone on the plot, on the axis the file
    // declared, fitted; the record tree's ticks are put back afterwards.
    step("导入光谱数据: each imported file alone on its own axis", [&](QJsonObject &s) {
        auto *tree = panelsOf(window).dataSourcePanel->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        if (!tree)
            throw Failure("the record tree", "its tree widget", "none");
        // The ticks are saved in the order of the items and put back by position at the end, which
        // relies on the tree keeping its items in place during this step.
        QList<Qt::CheckState> ticks;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            ticks << tree->topLevelItem(i)->checkState(0);
        const int axisBefore = ConfigManager::getInstance()->getXAxisType();
        QJsonObject pictures;
        for (const Imported &files : imported) {
            int shown = 0;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                // Every item is set one way or the other, not only those of this file, so the
                // records of the file before it are unticked in the same pass.
                const bool mine = files.ids.contains(tree->topLevelItem(i)->data(0, RecordItemRole::Id).toUuid());
                tree->topLevelItem(i)->setCheckState(0, mine ? Qt::Checked : Qt::Unchecked);
                shown += mine;
            }
            // The ticked items have to number exactly as many as the imported ids. Fewer would
            // mean that a record is missing from the tree and the picture shows only part of the
            // file.
            if (shown != files.ids.size())
                throw Failure("ticking " + files.stem, QString("%1 items").arg(files.ids.size()), QString::number(shown));
            ConfigManager::getInstance()->setXAxisType(files.axis);
            window->visualizePanel()->chooseUnit(files.axis);
            // Called once the ticks and the axis are both in place, so the plot is drawn from the
            // finished selection in the right unit. Fitting comes after it, because the view has
            // to fit the curves now shown.
            panelsOf(window).dataSourcePanel->viewSelSpectrum();
            press(action("fitDisplayAct", "自适应显示"));
            pictures[files.stem] = screenshot("import-alone-" + files.stem);
        }
        s["pictures"] = pictures;
        // Both lengths bound the loop, so a tree that has grown or shrunk in the meantime leads
        // past neither list.
        for (int i = 0; i < tree->topLevelItemCount() && i < ticks.size(); ++i)
            tree->topLevelItem(i)->setCheckState(0, ticks[i]);
        ConfigManager::getInstance()->setXAxisType(axisBefore);
        window->visualizePanel()->chooseUnit(axisBefore);
        panelsOf(window).dataSourcePanel->viewSelSpectrum();
    });

    step("colour mode: one measurement's chromaticity against an oracle", [&](QJsonObject &s) {
        press(action("transRunningModeAct", "透射"));
        expect("透射", "running mode 11 and the panel idle", [&] { return MainWindowProbe(window).workbenchState().runningMode() == 11 && idle(); },
               [&] { return QString("mode %1; %2").arg(MainWindowProbe(window).workbenchState().runningMode()).arg(stateText()); });
        panelsOf(window).rightTabWidget->setCurrentWidget(panelsOf(window).colorPanel);
        setChecked(widget<QCheckBox>("computeBox"), true, "计算 (颜色测量)");
        auto *spin = widget<QSpinBox>("integrationSpin");
        // Types a time in the unit chosen earlier, milliseconds, and returns only once the panel
        // reports it in force: 50 is awaited as 50000 us. The dark, white and sample frames below
        // depend on this, since each one has to be exposed at the time just set.
        auto setTime = [&](int ms) {
            typeInto(spin, QString::number(ms));
            expect("积分时间 " + QString::number(ms), QString::number(ms * 1000) + " us in force",
                   [&] { return panel()->integrationTimeInForceUs() == quint64(ms) * 1000; },
                   [&] { return QString::number(panel()->integrationTimeInForceUs()) + " us"; });
        };
        // The simulated device has a shutter on its PWM 1 output: the dark reference is taken
        // behind it at 1 ms, the white and the sample (the same lamp, nothing in the path) at
        // 50 ms. The ratio is normalised by the white's own time, so the sample reads 100 %
        // and its colour Y = 100, L* = 100; the dark of another time is told.
        chooseText(widget<QComboBox>("shutterCombo"), QString::fromUtf8("PWM1"), "光闸采暗");
        setTime(1);
        single("the dark frame");
        QAction *darkRef = action("signalDarkCollectAct", "保存暗光谱");
        press(darkRef);
        // The transmission references are kept apart from the session's dark that the earlier
        // steps tested, so the size is read from the set of this mode. At this point in the walk a
        // dark in the session would prove nothing about it.
        expect("保存暗光谱", "the transmission dark stored", [&] { return panel()->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark.size() == 2048 && idle() && darkRef->isEnabled(); },
               [&] { return QString("dark of %1 points; %2").arg(panel()->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark.size()).arg(stateText()); });
        setTime(50);
        single("the white frame");
        QAction *whiteRef = action("lightCollectAct", "保存明光谱");
        press(whiteRef);
        expect("保存明光谱", "the transmission white stored", [&] { return panel()->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).white.size() == 2048 && idle() && whiteRef->isEnabled(); },
               [&] { return QString("white of %1 points; %2").arg(panel()->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).white.size()).arg(stateText()); });
        expectStatus("保存明光谱", "保存明光谱：完成");
        // The colour values before the sample was measured. The result afterwards has to differ,
        // so numbers left from the white frame or from an earlier state do not count as a
        // measurement.
        const QVariantList before = panelsOf(window).colorPanel->resultMapCopy().value("4:xyY:").toList();
        single("the sample");
        const SpectrumArraySet a = panelsOf(window).dataSource->arraysAt(0);
        const QVariantList xyY = panelsOf(window).colorPanel->resultMapCopy().value("4:xyY:").toList();
        s["xyY"] = QString("%1 %2 %3").arg(xyY.value(0).toDouble(), 0, 'g', 9).arg(xyY.value(1).toDouble(), 0, 'g', 9).arg(xyY.value(2).toDouble(), 0, 'g', 9);
        // value() gives an invalid entry for a missing index, and that reads as 0, so a short or
        // empty list ends in this failure with zeros in its text and not in an access past the
        // end.
        if (xyY.size() < 3 || xyY.value(0).toDouble() <= 0.0 || xyY == before)
            throw Failure("单次 in transmission mode with 计算 ticked", "a chromaticity on the colour panel",
                          QString("xyY %1 (before: %2 %3)").arg(s["xyY"].toString()).arg(before.value(0).toDouble()).arg(before.value(1).toDouble()));
        const double luminance = xyY.value(2).toDouble();
        const double lightness = panelsOf(window).colorPanel->resultMapCopy().value("5:Lab:").toList().value(0).toDouble();
        s["Y"] = luminance;
        s["L*"] = lightness;
        // The sample is the same scene as the white, so its transmittance is 100 % at each
        // wavelength. A perfect sample has Y = 100 by definition, and L* = 100 follows from it,
        // which makes both values known without an outside reference.
        if (std::abs(luminance - 100.0) > 1.0 || std::abs(lightness - 100.0) > 0.5)
            throw Failure("a sample equal to its white", "Y = 100 and L* = 100 within rounding",
                          QString("Y %1, L* %2").arg(luminance).arg(lightness));
        double sum = 0.0;
        int inside = 0;
        for (int i = 0; i < a.wavelengths.size() && i < a.processedSpectra.size(); ++i)
            if (a.wavelengths[i] >= 400.0 && a.wavelengths[i] <= 750.0)
                sum += a.processedSpectra[i], ++inside;
        // With no pixel inside the band the mean is written as 0 and not computed, which avoids
        // dividing by zero. The test after it then fails on the count of pixels.
        s["mean T 400-750 nm"] = inside ? sum / inside : 0.0;
        if (!inside || std::abs(sum / inside - 100.0) > 1.0)
            throw Failure("a sample equal to its white", "a transmittance of 100 % over 400-750 nm",
                          QString("mean %1 % over %2 pixels").arg(inside ? sum / inside : 0.0).arg(inside));
        // Works the chromaticity out again from the measured transmittance. The spectrum is
        // brought onto a 1 nm grid from 360 to 780 nm by a natural cubic spline, with zero outside
        // the measured range, and the colour table is cut to the same 421 rows so that the
        // products line up. A constant factor cancels in x and y, so percent or fraction makes no
        // difference. Both have to agree within 0.0002.
        s["check"] = pythonCheck("the colour of the transmission measurement", R"(
import sys, numpy as np
from scipy.interpolate import CubicSpline
wl, v = np.loadtxt(sys.argv[1]), np.loadtxt(sys.argv[2])
cmf = np.loadtxt(sys.argv[3], delimiter=',', skiprows=1)
ill = np.loadtxt(sys.argv[4], delimiter=',', skiprows=1)
gx, gy = float(sys.argv[5]), float(sys.argv[6])
grid = np.arange(360, 781, dtype=float)
cmf = cmf[(cmf[:, 0] >= 360) & (cmf[:, 0] <= 780)]
S = np.interp(grid, ill[:, 0], ill[:, 1])
R = np.where((grid >= wl[0]) & (grid <= wl[-1]), CubicSpline(wl, v, bc_type='natural')(grid), 0.0)
X, Y, Z = (np.sum(S * R * cmf[:, k]) for k in (1, 2, 3))
x, y = X / (X + Y + Z), Y / (X + Y + Z)
ok = abs(x - gx) < 2e-4 and abs(y - gy) < 2e-4
print(('ok ' if ok else '') + 'the oracle x %.5f y %.5f, the panel x %.5f y %.5f' % (x, y, gx, gy))
)", {writeNumbers(file("colour-x.txt"), a.wavelengths), writeNumbers(file("colour-t.txt"), a.processedSpectra),
     sourceDir() + "/tests/data/cie/cie1931_2deg_cmf_1nm.csv", sourceDir() + "/tests/data/cie/cie_illuminant_D65_1nm.csv",
     QString::number(xyY.value(0).toDouble(), 'g', 17), QString::number(xyY.value(1).toDouble(), 'g', 17)});
    });

    step("time series: three samples", [&](QJsonObject &s) {
        TimeSeriesSettingPanel *ts = panelsOf(window).timeSeriesSettingPanel;
        panelsOf(window).leftTabWidget->setCurrentWidget(ts);
        // The number of channels before the click is also the index the new one will have: with 2
        // channels present, the added one is at index 2. The samples below are read by it.
        const int channels = ts->sampler.channels.size();
        // The page's own fields: other windows have fields of the same names.
        setChecked(ts->findChild<QRadioButton *>("rawRadio"), true, "原始数据");
        typeInto(ts->findChild<QDoubleSpinBox *>("startSpin"), "546");
        QTest::mouseClick(ts->findChild<QPushButton *>("addButton"), Qt::LeftButton);
        expect("添加", "one more channel", [&] { return ts->sampler.channels.size() == channels + 1; },
               [&] { return QString("%1 channels").arg(ts->sampler.channels.size()); });
        setChecked(ts->findChild<QCheckBox *>("recordSwitch"), true, "the time-series switch");
        // Returns a copy of the new channel's values. value() gives an empty channel if the index
        // is not there, so a missing channel shows as zero samples and does not reach outside the
        // list.
        auto samples = [&] { return ts->sampler.channels.value(channels).values; };
        QAction *cont = action("continueCollectAct", "连续");
        press(cont);
        expect("连续 with the time series on", "three samples of the channel", [&] { return samples().size() >= 3; },
               [&] { return QString("%1 samples; %2").arg(samples().size()).arg(stateText()); });
        press(cont);
        expect("停止", "the acquisition stopped and idle", [&] { return idle() && cont->isEnabled(); },
               [&] { return stateText(); });
        // The switch goes off again so that the acquisitions of the steps that follow add nothing
        // to the series. The values are read after the stop, when the list no longer grows between
        // the loops.
        setChecked(ts->findChild<QCheckBox *>("recordSwitch"), false, "the time-series switch");
        QStringList values;
        for (double v : samples())
            values << QString::number(v);
        s["samples"] = values.join(" ");
        // The test for finite values is needed beside the comparison, since NaN <= 0 is false and
        // infinity is above zero, so both would otherwise pass as positive counts.
        for (double v : samples())
            if (!std::isfinite(v) || v <= 0.0)
                throw Failure("the time series", "positive counts at 546 nm", values.join(" "));
    });

    step("光谱存为PDF: the plot as a PDF", [&](QJsonObject &s) {
        const QString pdf = file("plot.pdf");
        QFile::remove(pdf);
        prompter->pathAnswers << pdf;
        press(action("savePDFAct", "光谱存为PDF"));
        expect("光谱存为PDF", "the file " + pdf, [&] { return QFileInfo(pdf).size() > 0; }, [] { return QString("no file"); });
        // A file with some bytes in it need not be a PDF, so two independent tools have to open
        // it: pdfinfo must report at least one page and pdftotext must end without an error. The
        // amount of text is only reported and does not decide the result.
        s["check"] = pythonCheck("光谱存为PDF", R"(
import subprocess, sys
info = subprocess.run(['pdfinfo', sys.argv[1]], capture_output=True, text=True)
text = subprocess.run(['pdftotext', sys.argv[1], '-'], capture_output=True, text=True)
pages = [l for l in info.stdout.splitlines() if l.startswith('Pages:')]
ok = info.returncode == 0 and text.returncode == 0 and pages and int(pages[0].split()[1]) >= 1
print(('ok ' if ok else '') + 'pdfinfo %d (%s), pdftotext %d, %d characters of text' % (info.returncode, pages[0] if pages else 'no pages', text.returncode, len(text.stdout.strip())))
)", {pdf});
    });

    // The panels' own steps, in the order of their keys.
    std::vector<WalkStepsEntry> added = registeredSteps();
    // The entries are registered in no fixed order, so sorting by key makes the sequence the same
    // in each run. The keys are compared byte by byte, not as numbers: "10" comes before "2".
    std::sort(added.begin(), added.end(),
              [](const WalkStepsEntry &a, const WalkStepsEntry &b) { return qstrcmp(a.key, b.key) < 0; });
    // The steps run on this same driver, so they find the window, the chosen spectrometer and the
    // records as the steps above left them, and their own changes carry over from one entry to the
    // next.
    for (const WalkStepsEntry &entry : added)
        entry.run(*this);

    step("English chosen", [&](QJsonObject &) {
        // The answer is lined up before the press because the question about the restart appears
        // while the action is being handled. The step checks only that the language is stored.
        // That the program comes up in it is the business of secondSession().
        prompter->answer("重启", QMessageBox::Ok);
        press(action("englishAct", "English"));
        expect("English", "language 3 stored", [&] { return store->getLanguage() == 3; },
               [&] { return QString("language %1").arg(store->getLanguage()); });
    });
}

// Belongs to a separate start of the program, made after a first session has stored the new
// language. It therefore relies on that session's configuration and asks the chooser nothing.
void Driver::secondSession()
{
    step("restart in English: the first window's menus", [&](QJsonObject &s) {
        expect("the restart", "the window shown, its start-up scan done and the panel idle",
               [&] { return window->isVisible() && idle(); }, [&] { return stateText(); });
        QStringList titles;
        bool cjk = false;
        for (QAction *a : window->menuBar()->actions()) {
            if (!a->isVisible())
                continue;
            // Menu titles carry an ampersand for their shortcut letter, so "&File" has to become
            // "File" before it can be compared with a whole title.
            const QString t = QString(a->text()).remove('&');
            titles << t;
            // The range from U+3000 to U+9FFF holds the CJK punctuation, the kana and the common
            // Chinese characters. 文 is U+6587, so a single untranslated title is enough to set the
            // flag.
            for (QChar c : t)
                cjk = cjk || (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff);
        }
        s["menus"] = titles.join(" | ");
        // contains() on a string list asks for a whole entry, so a title such as "Files" would not
        // do. The test for an empty list is needed because a window without menus would show no
        // Chinese characters either.
        if (titles.isEmpty() || cjk || !titles.contains("File"))
            throw Failure("the restart in English", "English menu titles (File, ...)", titles.join(" | "));
    });
}

void Driver::close()
{
    step("close, Yes", [&](QJsonObject &) {
        // Both wordings are lined up because this function ends either session, and the title of
        // the question depends on the language the program is running in.
        prompter->answer("关闭", QMessageBox::Yes);
        prompter->answer("close", QMessageBox::Yes);
        window->close();
        // The prompt log keeps an answer as the button's value in hexadecimal, so Yes, which is
        // 0x4000 in Qt, is looked for as "4000". The decimal form 16384 would match nothing.
        const bool asked = waitFor([&] {
            for (const QJsonValue &v : prompter->log)
                if (v.toObject()["kind"] == "question" && v.toObject()["answer"] == QString::number(int(QMessageBox::Yes), 16))
                    return true;
            return false;
        });
        if (!asked)
            throw Failure("closing the window", "the close question answered Yes", "no question");
    });
}

// Sets up everything that has to be in place before the program starts, runs it to its end, and
// then writes the report. The device calls are read only after the run, because closing the window
// is part of what they have to show.
int runSession(int argc, char *argv[])
{
    // The driver and the prompter are static because the lambdas below capture nothing and reach
    // them by name. They also outlast the window, whose signals and prompts go on using them until
    // it is gone.
    static Driver driver;
    static WalkPrompter prompter;
    // Each option takes the argument after it, and the bound i + 1 < argc makes sure there is one.
    // An option standing last without a value is passed over, and so are arguments that are not
    // known here, which go on to the program unchanged.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--session") == 0)
            driver.session = atoi(argv[i + 1]);
        if (qstrcmp(argv[i], "--out") == 0)
            driver.out = QString::fromLocal8Bit(argv[i + 1]);
    }
    driver.prompter = &prompter;
    watchedPrompter = &prompter;
    // The simulated devices hold a new setting at once and read without rest: the pauses that
    // exist only for real hardware's pace (after an integration time or a stored setting is
    // written, between the area sensor's columns, before a stage's controllers are opened) run
    // at a tenth. The walk checks what the program does and shows, not the devices' pace;
    // every wait for an answer and every time-out keeps its length.
    FixedWaits::setPaceScale(0.1);
    // Installed before the program starts, so that a question asked during start-up is already
    // answered by the walk and does not open a box that nobody would close.
    Prompter::setInstance(&prompter);
    const int code = ProgramStart::run(argc, argv, [](MainWindow *window) {
        driver.window = window;
        // The walk reads every laser switch, open and close of the session from the stand-in's
        // log at its end: the whole log, not the program's newest calls.
        ZelSDKWrapper::getInstance()->setCallLogLimit(200000);
        // Without a window manager nothing maximizes the window: the operator's desktop would.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
        // A timer of zero length puts the walk into the event queue, so it starts when the event
        // loop runs and not inside the start-up callback. The start-up function can return first,
        // and the walk then meets the program in its normal running state.
        QTimer::singleShot(0, [] {
            // Session 1 is the full walk. Every other number, including the 0 that atoi() gives
            // for text that is not a number, runs the short check after the restart.
            if (driver.session == 1)
                driver.firstSession();
            else
                driver.secondSession();
            driver.close();
            if (driver.failed && driver.window->isVisible()) {
                // A failed step still ends the program the operator's way when it can.
                driver.window->close();
            }
        });
    });

    // What the SDK stand-in saw once the program ended.
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    QJsonObject devices;
    QStringList laserSwitches, opens, closes;
    for (const SdkCall &call : sdk->callLog()) {
        if (call.method == "setLaserSwitch")
            laserSwitches << call.args;
        if (call.method == "openSpectrometer")
            opens << QString::number(call.index);
        if (call.method == "closeSpectrometer")
            closes << QString::number(call.index);
    }
    QStringList stillOpen;
    for (int index = 0; index < 32; ++index)
        if (sdk->isDeviceOpen(index))
            stillOpen << QString::number(index);
    // A device is opened again after many actions, so each index is listed once. The closes keep
    // every call, in order and with repeats.
    opens.removeDuplicates();
    devices["laserSwitches"] = laserSwitches.join(" ");
    devices["openCalls"] = opens.join(" ");
    devices["closed"] = closes.join(" ");
    devices["stillOpen"] = stillOpen.join(" ");
    // Each spectrometer of the scene has its own on-board laser.
    bool laserOn = false;
    // The setting is read from all 32 device indices and joined by "or", so one laser left on
    // anywhere is enough to set the flag in the report.
    for (int index = 0; index < 32; ++index)
        laserOn = laserOn || sdk->settingValue(index, 0, "LaserSwitch").toInt() != 0;
    devices["laserOn"] = laserOn;

    // Gathers the steps, the prompts, the device calls and the exit code into one JSON object. The
    // session number is part of the file name, so the two sessions can share an output directory
    // without one replacing the other's report.
    QJsonObject result;
    result["session"] = driver.session;
    result["exitCode"] = code;
    result["steps"] = driver.steps;
    result["prompts"] = prompter.log;
    result["sdk"] = devices;
    QFile f(QDir(driver.out).filePath(QString("session-%1.json").arg(driver.session)));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QJsonDocument(result).toJson());
    // A failed step gives 1 even if the program itself ended with 0. Otherwise the program's own
    // exit code is passed on, so a bad ending shows as well.
    return driver.failed ? 1 : code;
}
}
