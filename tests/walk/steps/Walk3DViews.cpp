// The 3-D waterfall: "三维谱图" opens its window, a continuous run fills it, and its image is saved
// and read back by Python.
#include "../WalkDriver.h"

#include "ui/plots3d/Q3DVisualizePanel.h"
#include "ui/plots3d/WT3DPlotBase.h"
#include "plots3d/Update3DVisualizePanelThread.h"
#include "plots3d/WaterfallFeed.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include "MainWindowProbe.h"

namespace {

// The PNG decoded with zlib alone: its size, the share of the background and the line colours.
const char *const pngOracle = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat = 8, b''
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
bpp = {2: 3, 6: 4}[ctype]
raw = zlib.decompress(idat)
stride = w * bpp
prev = bytearray(stride)
colours = {}
for row in range(h):
    f = raw[row * (stride + 1)]
    line = bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
    for i in range(0, stride, bpp):
        key = tuple(line[i:i + 3])
        colours[key] = colours.get(key, 0) + 1
    prev = line
bg = colours.get((0xe6, 0xe7, 0xe8), 0)
blue = sum(n for (r, g, b), n in colours.items() if b > 150 and r < 80 and g < 80)
ok = (w, h) == (int(sys.argv[2]), int(sys.argv[3])) and w * h // 2 < bg < w * h and blue > 20 and len(colours) > 10
print(('ok ' if ok else '') + '%dx%d, background %d, blue line pixels %d, %d colours' % (w, h, bg, blue, len(colours)))
)";

} // namespace

// The three steps run on one window and depend on their order: the first opens and fills it, the
// second saves what it shows, the third closes it. Both later steps test the shared pointer first,
// since the window may already be gone.
void walk3DViews(Walk::Driver &d)
{
    using namespace Walk;
    // A QPointer turns null by itself when the widget is destroyed, so a later step sees null
    // instead of a dangling address, and the closing step can use it to detect the deletion.
    QPointer<Q3DVisualizePanel> view;

    d.step("三维谱图: a continuous run fills the waterfall", [&](QJsonObject &s) {
        d.pressInMenu(d.action("visualize3DAct", "三维谱图"));
        view = d.widget<Q3DVisualizePanel>("q3DVisualizePanel");
        expect("三维谱图", "the window shown", [&] { return view && view->isVisible(); }, [] { return QString("not shown"); });
        view->move(80, 60);
        view->resize(1000, 760);
        // Only lines that hold data count: with ten lines in the model and three of them filled,
        // this gives 3.
        auto lines = [&] {
            int n = 0;
            for (const WaterfallLine &line : view->plot()->model().lines())
                n += line.x.isEmpty() ? 0 : 1;
            return n;
        };
        QAction *cont = d.action("continueCollectAct", "连续");
        d.press(cont);
        expect("连续 with the 3-D window open", "five lines drawn", [&] { return lines() >= 5; },
               [&] { return QString("%1 lines; %2").arg(lines()).arg(d.stateText()); });
        // The same action that started the run stops it, so it must be pressed exactly twice;
        // waiting for five lines in between ensures there is something to draw.
        d.press(cont);
        expect("停止", "the acquisition stopped and idle", [&] { return d.idle() && cont->isEnabled(); },
               [&] { return d.stateText(); });
        // Stopping the acquisition does not mean the drawing has caught up. The comparison is
        // reached only when no update is pending and the worker has ended; then the model's first
        // line must equal the data source's current spectrum. value(0) tolerates an empty list,
        // but first() needs at least one line.
        expect("停止", "the last frame drawn", [&] {
            return !view->feed()->pendingUpdate() && !view->feed()->worker()->isRunning() &&
                   view->plot()->model().lines().first().y == panelsOf(d.window).dataSource->getYDataList(-1).value(0);
        }, [&] { return QString("%1 lines").arg(lines()); });
        s["lines"] = lines();
        s["spectralAxis"] = view->plot()->xTitle();
        // The newest line (blue) in front of the older ones, every axis title whole.
        QApplication::processEvents();
        s["screenshot"] = d.screenshot("3d-waterfall");
    });

    d.step("三维谱图: 快速保存图像 writes the plot as PNG", [&](QJsonObject &s) {
        if (!view)
            throw Failure("快速保存图像", "the 3-D window open", "it is gone");
        // An empty path needs its own test because QDir takes it as the working directory, which
        // exists. Without a usable folder, one is created and queued as the prompter's answer,
        // which has to happen before the click.
        const QString fast = ConfigManager::getInstance()->getFastSavePath();
        QString folder = fast;
        if (fast.isEmpty() || !QDir(fast).exists()) {
            folder = d.file("3d");
            QDir().mkpath(folder);
            d.prompter->pathAnswers << folder;
        }
        // Listed before the click so that pictures from earlier saves are not taken for the new
        // one: with A before and A, B after, only B remains in added.
        const QStringList before = QDir(folder).entryList({"fastsave3DImg*.png"}, QDir::Files);
        QTest::mouseClick(d.widget<QPushButton>("saveImageButton"), Qt::LeftButton);
        QStringList added;
        expect("快速保存图像", "a new fastsave3DImg PNG in " + folder, [&] {
            added = QDir(folder).entryList({"fastsave3DImg*.png"}, QDir::Files);
            for (const QString &f : before)
                added.removeAll(f);
            return !added.isEmpty();
        }, [] { return QString("no new file"); });
        const QString png = QDir(folder).filePath(added.first());
        s["image"] = png;
        // Widget sizes are in logical pixels while the check compares the PNG's real ones: 800x600
        // at a ratio of 1.5 must give 1200x900.
        const QSize size = view->plot()->size() * view->plot()->devicePixelRatioF();
        // Besides the exact size, the background must cover more than half of the picture but not
        // all of it, with over 20 blue pixels and more than 10 colours, so a blank image fails.
        s["check"] = d.pythonCheck("快速保存图像", pngOracle, {png, QString::number(size.width()), QString::number(size.height())});
    });

    d.step("三维谱图: closed", [&](QJsonObject &) {
        if (view)
            view->close();
        // Hiding is not enough here: the pointer becomes null only once the window object is
        // deleted.
        expect("closing the 3-D window", "the window gone", [&] { return view.isNull(); }, [] { return QString("still open"); });
    });
}

// Constructed during static initialisation, which hands the function over without any call to it
// by name here.
static Walk::WalkSteps registered3DViews("46-3d-views", &walk3DViews);
