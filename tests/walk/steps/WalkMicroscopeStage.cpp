// The tab "显微镜": with the three-axis stage chosen on the simulated motion controller the stage
// comes up, a fixed jog moves it, the window's entries save and return to the position, and a 2 x 1
// grid scan over the simulated spectrometer writes its scan file and point files, read back by
// Python against the stored point records.
#include "../WalkDriver.h"
#include "MicroscopeWidgetProbe.h"

#include "records/DataSource.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "imaging/stage/MovingPlatform.h"

#include <QDir>
#include <QProgressBar>
#include "MainWindowProbe.h"

namespace Walk {
namespace {

// The scan file's header, axis line and point lines, and the point files beside it.
const char *const scanFileOracle = R"(
import sys, os, glob
path, time, expected = sys.argv[1], sys.argv[2], sys.argv[3].split(';')
lines = open(path, encoding='utf-8').read().split('\n')
if lines and lines[-1] == '':
    lines = lines[:-1]
problems = []
if lines[:2] != ['##ROW:2', '##COLUMN:1']:
    problems.append('header %s' % lines[:2])
raman = len(lines) > 2 and lines[2] == '##X_AXIS:RAMAN'
if len(lines) < 4 or lines[2] not in ('##X_AXIS:RAMAN', '##X_AXIS:WAVELENGTH') or lines[3] != '##BEGIN':
    problems.append('header %s' % lines[2:4])
axis = lines[4] if len(lines) > 4 else ''
labels = ('拉曼位移,',) if raman else ('像素,', '波数,', '波长,')
if not axis.startswith(labels) or not axis.endswith(','):
    problems.append('axis line %r' % axis[:20])
n = len(axis.split(',')) - 2
points = lines[5:]
if len(points) != 2:
    problems.append('%d point lines' % len(points))
for i, line in enumerate(points):
    fields = line.split(',')
    if not line.endswith(',') or len(fields) - 2 != n:
        problems.append('point %d has %d values for %d x' % (i, len(fields) - 2, n))
    elif ','.join(fields[1:-1]) != expected[i]:
        got, want = fields[1:-1], expected[i].split(',')
        k = next((j for j in range(min(len(got), len(want))) if got[j] != want[j]), 0)
        problems.append('point %d value %d is %s, the record %s' % (i, k, got[k], want[k] if k < len(want) else '-'))
# The period-save writer may add its own suffix after the point's name.
files = sorted(os.path.basename(f) for f in glob.glob(os.path.join(os.path.dirname(path), 'DATA-%s-X*-Y*.csv' % time)))
names = ['DATA-%s-X0-Y1' % time, 'DATA-%s-X1-Y1' % time]
if len(files) != 2 or not all(f.startswith(n) for f, n in zip(files, names)):
    problems.append('point files %s' % files)
print(('ok ' if not problems else '; '.join(problems) + ' ') + '%d point lines of %d values, files %s' % (len(points), n, files))
)";

// Gives the scan button's text and enabled state as they are at the moment of the call, for use as
// the observed side of the expectations below.
QString stageText(MicroscopeWidget *w)
{
    return QString("button \"%1\" %2").arg(MicroscopeWidgetProbe::scanButton(*w)->text(), MicroscopeWidgetProbe::scanButton(*w)->isEnabled() ? "enabled" : "disabled");
}

} // namespace

// The steps build on each other and keep their order: the first switches the stage on, the second
// leaves 1000 in the distance field for the Z and X jogs of the third, and the scan starts from
// wherever the third brought the stage back to. Each step fetches the widget and the platform
// again instead of sharing pointers.
void walkMicroscopeStage(Driver &d)
{
    d.step("microscope stage: the three-axis stage comes up in the tab \"显微镜\"", [&](QJsonObject &s) {
        QAction *stage = d.action("microscopeRunningModeAct", "开启三轴显微移动平台");
        // Triggering a checkable action flips it, so it is pressed only when unchecked; otherwise
        // a stage that is already on would be switched off.
        if (!stage->isChecked())
            d.press(stage);
        MicroscopeWidget *w = panelsOf(d.window).microscopeWidget;
        QTabWidget *left = panelsOf(d.window).leftTabWidget;
        expect("开启三轴显微移动平台", "the left tab \"显微镜\"", [&] { return left->indexOf(w) >= 0; },
               [&] { return QString("%1 left tabs").arg(left->count()); });
        // The tab is brought to the front because the later steps click and type into its
        // controls.
        left->setCurrentWidget(w);
        // The button text alone is not enough: the jogs must be enabled too, since the next step
        // clicks one straight away.
        expect("the stage's start-up", "\"开始显微平台扫描\" with the jogs enabled",
               [&] { return MicroscopeWidgetProbe::scanButton(*w)->text() == QString::fromUtf8("开始显微平台扫描") && MicroscopeWidgetProbe::upButton(*w)->isEnabled(); },
               [&] { return stageText(w); });
        s["button"] = MicroscopeWidgetProbe::scanButton(*w)->text();
        s["cameraGroup"] = MicroscopeWidgetProbe::cameraGroup(*w)->title();
    });

    d.step("microscope stage: \"Y后\" with 1000 µm moves Y by -1 mm", [&](QJsonObject &s) {
        MicroscopeWidget *w = panelsOf(d.window).microscopeWidget;
        MovingPlatform *platform = &MainWindowProbe(d.window).movingPlatform();
        // The starting position is read only from a standing stage; a value taken during a move
        // would make the expected target wrong.
        expect("before the jog", "the stage standing", [&] { return !platform->isMoving(); }, [] { return QString("moving"); });
        const double before = platform->getPosition(1);
        // Axis 1 is Y, and its resolution serves as position units per millimetre. If it were 1000
        // and Y stood at 5000, the 1000 µm jog backwards should end at 4000.
        const double perMm = platform->resolution.value(1);
        d.typeInto(MicroscopeWidgetProbe::distanceEdit(*w), "1000");
        QTest::mouseClick(MicroscopeWidgetProbe::backButton(*w), Qt::LeftButton);
        // Both conditions are needed: a stage that has not started yet is also not moving, and a
        // position can be met in passing. The 1e-3 leaves room for floating-point rounding.
        expect("Y后", QString("Y at %1").arg(before - perMm), [&] {
                   return !platform->isMoving() && qAbs(platform->getPosition(1) - (before - perMm)) < 1e-3;
               },
               [&] { return QString("Y at %1").arg(platform->getPosition(1)); });
        s["yBefore"] = before;
        s["yAfter"] = platform->getPosition(1);
    });

    d.step("microscope stage: the window's entries save the position and return to it", [&](QJsonObject &s) {
        MovingPlatform *platform = &MainWindowProbe(d.window).movingPlatform();
        MicroscopeWidget *w = panelsOf(d.window).microscopeWidget;
        // A Z of 0 reads as a controller that did not answer: the focus is raised first.
        const double zBefore = platform->getPosition(2);
        QTest::mouseClick(MicroscopeWidgetProbe::upButton(*w), Qt::LeftButton);
        // Only the direction of the Z move is checked, not its length.
        expect("Z上", "Z raised", [&] { return !platform->isMoving() && platform->getPosition(2) > zBefore; },
               [&] { return QString("Z at %1").arg(platform->getPosition(2)); });
        // The number of prompts is taken before the press, so that only a notice raised by this
        // press is recorded. Without a new one the entry stays empty instead of repeating an older
        // text.
        const int asked = d.prompter->prompts.size();
        d.press(d.action("button3SavefocusAct", "[三轴平台] 保存平台当前位置"));
        const QString said = d.prompter->prompts.size() > asked ? d.prompter->prompts.last().text : QString();
        // X and Y are read while the stage still stands where it was saved; they are the reference
        // for the return.
        const double savedX = platform->getPosition(0);
        const double savedY = platform->getPosition(1);
        // X has to leave the saved place first, otherwise the check of the return would already
        // hold without any move. Y is not moved, so its check only shows that the return leaves it
        // in place.
        QTest::mouseClick(MicroscopeWidgetProbe::leftButton(*w), Qt::LeftButton);
        expect("X左", "X moved away", [&] { return !platform->isMoving() && platform->getPosition(0) != savedX; },
               [&] { return QString("X at %1").arg(platform->getPosition(0)); });
        d.press(d.action("button3ComeBackSaveAct", "[三轴平台] 回到平台保存位置"));
        expect("[三轴平台] 回到平台保存位置", QString("the stage at %1, %2").arg(savedX).arg(savedY),
               [&] {
                   return !platform->isMoving() && qAbs(platform->getPosition(0) - savedX) < 1e-3
                          && qAbs(platform->getPosition(1) - savedY) < 1e-3;
               },
               [&] { return QString("at %1, %2").arg(platform->getPosition(0)).arg(platform->getPosition(1)); });
        s["saved"] = said;
        s["x"] = savedX;
        s["y"] = savedY;
    });

    d.step("microscope stage: a 2 x 1 grid scan writes the scan file and a file per point", [&](QJsonObject &s) {
        MicroscopeWidget *w = panelsOf(d.window).microscopeWidget;
        MovingPlatform *platform = &MainWindowProbe(d.window).movingPlatform();
        expect("before the scan", "the acquisition idle and the stage standing",
               [&] { return d.idle() && !platform->isMoving(); }, [&] { return d.stateText(); });
        // A folder left from an earlier run is removed, so that the files read at the end can only
        // come from this scan.
        const QString folder = d.file("microscope-scan");
        QDir(folder).removeRecursively();
        d.typeInto(MicroscopeWidgetProbe::areaXEdit(*w), "1");
        d.typeInto(MicroscopeWidgetProbe::areaYEdit(*w), "1");
        // Two points in X and one in Y appear in the scan file as ROW:2 and COLUMN:1, which the
        // Python reader expects literally.
        d.typeInto(MicroscopeWidgetProbe::countXEdit(*w), "2");
        d.typeInto(MicroscopeWidgetProbe::countYEdit(*w), "1");
        const double startX = platform->getPosition(0);
        // The folder answer is queued before the click, so that it is ready when the start of the
        // scan asks for a path.
        d.prompter->pathAnswers = QStringList{folder};
        QTest::mouseClick(MicroscopeWidgetProbe::scanButton(*w), Qt::LeftButton);
        // The end of scanning alone does not show a complete scan, so the progress must also stand
        // at 100. Waiting for the idle acquisition and the standing stage lets the X check below
        // read a position at rest.
        expect("开始显微平台扫描", "a complete scan: progress 100 and the button back",
               [&] {
                   return !w->isScanning() && MicroscopeWidgetProbe::progressBar(*w)->value() == 100 && MicroscopeWidgetProbe::scanButton(*w)->isEnabled() && d.idle()
                          && !platform->isMoving();
               },
               [&] { return stageText(w) + QString(", progress %1; ").arg(MicroscopeWidgetProbe::progressBar(*w)->value()) + d.stateText(); });
        // After the last point the stage must be back at the X it had before the scan, within the
        // same 1e-3 as the jogs.
        if (qAbs(platform->getPosition(0) - startX) > 1e-3)
            throw Failure("the end of the scan", QString("X back at %1").arg(startX),
                          QString::number(platform->getPosition(0)));
        // The point records in the order the scan took them, as the current display shows them.
        QStringList expected;
        // The record keys count from 1 while the file names count X from 0: x = 0 asks for key "1"
        // and belongs to the file DATA-…-X0-Y1.
        for (int x = 0; x < 2; ++x) {
            const QList<QUuid> ids =
                panelsOf(d.window).dataSource->getGroupMemberIds(w->scanGroupId(), "1", QString::number(x + 1));
            // Exactly one record is required per point; with none there would be nothing to
            // compare, and with two it would be unclear which one the line came from.
            if (ids.size() != 1)
                throw Failure("the scan's records", QString("one record of point X%1-Y1").arg(x),
                              QString::number(ids.size()));
            QVector<double> xs;
            QVector<double> ys;
            d.displayed(panelsOf(d.window).dataSource->indexOfId(ids.first()), &xs, &ys);
            QStringList values;
            // The reader compares text, not numbers, so the values are formatted with six
            // significant digits: 1234.5678 becomes 1234.57.
            for (double v : ys)
                values << QString::number(v, 'g', 6);
            // Commas join the values of a point and semicolons the points, matching how the reader
            // splits its third argument.
            expected << values.join(',');
        }
        // The scan's time stamp names both the .mic file and the point files, so the reader gets
        // it to find the latter beside the former.
        const QString mic = folder + "/ALL_" + w->scanTime() + ".mic";
        s["python"] = d.pythonCheck("reading the scan file", scanFileOracle, {mic, w->scanTime(), expected.join(';')});
        s["said"] = d.prompter->prompts.isEmpty() ? QString() : d.prompter->prompts.last().text;
    });
}

static WalkSteps registeredMicroscopeStage("57-microscope-stage", &walkMicroscopeStage);

} // namespace Walk
