// With the English table loaded, no text the window shows a user is left in Chinese: every
// running mode's window (all its pages, menus, tool bars, table headers and tool tips), every
// dialog and window its menu commands open, and every message those commands show.
#include "ChildWidget.h"
#include "MainWindowFixture.h"

#include "ui/library/AddToBaseDialog.h"
#include "ui/imaging/CameraSettingsWidget.h"
#include "ui/accessories/ConstantTempStationWidget.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/devices/FirmwareUpgradesDialog.h"
#include "ui/imaging/MotorComWidget.h"
#include "ui/accessories/PowerControl.h"
#include "ui/plots3d/Q3DVisualizePanel.h"
#include "platform/serialport/SerialPort.h"
#include "measurement/SessionSpectrometers.h"
#include "ui/devices/SerialSpectrometerProbeDialog.h"
#include "app/Translation.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "plots3d/Visualize3DHost.h"

#include "ui/plots/QcpInclude.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <iostream>
#include "MainWindowProbe.h"

// The resource initialiser must sit outside any namespace.
static void initTranslations()
{
    Q_INIT_RESOURCE(translations);
}

namespace {

bool hasHan(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("[\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{f900}-\\x{faff}]"));
    return han.match(text).hasMatch();
}

// Where a widget sits: its window's title and the object names from the window down.
QString pathOf(const QObject *object)
{
    QStringList names;
    for (const QObject *o = object; o; o = o->parent()) {
        QString name = o->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(o->metaObject()->className());
        names.prepend(name);
    }
    return names.join('/');
}

// Collects every visible text of a widget tree that still holds a Han character.
class HanTexts
{
public:
    void check(const QString &where, const QString &what, const QString &text)
    {
        if (hasHan(text))
            found.insert(QString("%1: %2: \"%3\"").arg(where, what, text));
    }

    void actions(const QString &where, const QList<QAction *> &list)
    {
        for (QAction *action : list) {
            if (action->isSeparator())
                continue;
            const QString at = where + " action " + action->objectName();
            // The language names are shown in their own language on purpose.
            if (action->objectName() != "simplifiedChineseAct" && action->objectName() != "traditionalChineseAct")
                check(at, "text", action->text());
            check(at, "tool tip", action->toolTip() == QString(action->text()).remove('&') ? QString() : action->toolTip());
            check(at, "status tip", action->statusTip());
            if (QMenu *menu = action->menu()) {
                check(at, "menu title", menu->title());
                if (!visitedMenus.contains(menu)) {
                    visitedMenus.insert(menu);
                    actions(where + " menu " + menu->objectName(), menu->actions());
                }
            }
        }
    }

    void widgetTree(const QString &where, QWidget *root)
    {
        ++trees;
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *w : widgets) {
            const QString at = where + " " + pathOf(w);
            check(at, "window title", w->windowTitle());
            check(at, "tool tip", w->toolTip());
            check(at, "status tip", w->statusTip());
            check(at, "what's this", w->whatsThis());
            actions(at, w->actions());
            if (auto *label = qobject_cast<QLabel *>(w))
                check(at, "label", label->text());
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                check(at, "button", button->text());
            if (auto *box = qobject_cast<QGroupBox *>(w))
                check(at, "group title", box->title());
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                check(at, "placeholder", edit->placeholderText());
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
                check(at, "special value", spin->specialValueText());
            // The library's built-in categories show in the interface's words too.
            if (auto *combo = qobject_cast<QComboBox *>(w)) {
                for (int i = 0; i < combo->count(); ++i)
                    check(at, QString("choice %1").arg(i), combo->itemText(i));
            }
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    check(at, QString("tab %1").arg(i), tabs->tabText(i));
                    check(at, QString("tab %1 tool tip").arg(i), tabs->tabToolTip(i));
                }
            }
            if (auto *menu = qobject_cast<QMenu *>(w))
                check(at, "menu title", menu->title());
            if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
                if (QAbstractItemModel *model = view->model()) {
                    for (int c = 0; c < model->columnCount(); ++c) {
                        check(at, QString("column %1 header").arg(c), model->headerData(c, Qt::Horizontal).toString());
                        check(at, QString("column %1 header tip").arg(c),
                              model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString());
                    }
                }
            }
            if (auto *plot = qobject_cast<QCustomPlot *>(w)) {
                for (QCPAxisRect *rect : plot->axisRects())
                    for (QCPAxis *axis : rect->axes())
                        check(at, "axis label", axis->label());
            }
        }
    }

    // A dialog taller or wider than the smaller screen the window is made for (1366 x 768, less
    // the desktop's title bar and panel) puts its buttons out of reach, unless it can shrink to fit.
    void fitsTheScreen(const QString &where, QWidget *dialog)
    {
        const QSize screen(1366, 768 - 100);
        const QSize least = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
        if (dialog->height() > screen.height() || dialog->width() > screen.width() || least.height() > screen.height()
            || least.width() > screen.width())
            oversized.insert(QString("%1: %2 is %3x%4 (at least %5x%6)")
                                 .arg(where, dialog->windowTitle())
                                 .arg(dialog->width())
                                 .arg(dialog->height())
                                 .arg(least.width())
                                 .arg(least.height()));
    }

    QSet<QString> found;
    QSet<QString> oversized;
    QSet<QMenu *> visitedMenus;
    int trees = 0;
};

// Records every message and dialog a command shows, with what the dialog holds.
class ScanningPrompter : public ScriptedPrompter
{
public:
    int execDialog(QDialog *dialog) override
    {
        if (dialog && texts) {
            texts->widgetTree(QString("dialog of %1:").arg(command), dialog);
            texts->fitsTheScreen(QString("dialog of %1").arg(command), dialog);
        }
        return ScriptedPrompter::execDialog(dialog);
    }
    QAction *execMenu(QMenu *menu, const QPoint &globalPos) override
    {
        if (menu && texts) {
            ++menus;
            texts->check(QString("context menu of %1").arg(command), "menu title", menu->title());
            texts->actions(QString("context menu of %1:").arg(command), menu->actions());
        }
        return ScriptedPrompter::execMenu(menu, globalPos);
    }
    int menus = 0;
    HanTexts *texts = nullptr;
    QString command;
};

class EnglishInterfaceTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        initTranslations();
        ASSERT_TRUE(Translation::load(translator, 3));
        QApplication::installTranslator(&translator);
        // The scanning prompter answers in place of the fixture's.
        Prompter::setInstance(&scanner);
        scanner.texts = &texts;
    }
    void TearDown() override
    {
        QApplication::removeTranslator(&translator);
        MainWindowTest::TearDown();
    }

    // Runs a command; a modal dialog it opens on its own is read and then closed.
    void run(MainWindow *w, QAction *action, const QString &mode)
    {
        const QString where = QString("mode %1, command %2").arg(mode, action->objectName());
        scanner.command = where;
        QSet<QWidget *> before;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                before.insert(top);
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            texts.widgetTree(QString("dialog of %1:").arg(where), modal);
            texts.fitsTheScreen(QString("dialog of %1").arg(where), modal);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        closer.start();
        const int promptsBefore = scanner.prompts.size();
        action->trigger();
        QApplication::processEvents();
        ++commandsRun;
        closer.stop();
        for (int i = promptsBefore; i < scanner.prompts.size(); ++i) {
            texts.check(where, "message title", scanner.prompts[i].title);
            texts.check(where, "message text", scanner.prompts[i].text);
        }
        // Windows it opened without waiting.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top == w || !top->isVisible() || before.contains(top))
                continue;
            texts.widgetTree(QString("window of %1:").arg(where), top);
            top->close();
        }
        (void)w;
    }

    QTranslator translator;
    int commandsRun = 0;
    ScanningPrompter scanner;
    HanTexts texts;
};

// Commands that end the program, change the stored language, switch the mode (each mode is
// visited on its own) or talk to hardware that the test does not have.
const QSet<QString> skippedCommands = {
    "quitAct", "simplifiedChineseAct", "englishAct", "traditionalChineseAct", "normalRunningModeAct",
    "ramanRunningModeAct", "transRunningModeAct", "reflexRunningModeAct", "radiaRunningModeAct",
    "absorbRunningModeAct", "concentrationRunningModeAct", "lasergaugeRunningModeAct", "printFileAct",
    "scanDeviceAct", "serialConnectAct", "testFunctionsAct",
};

} // namespace

TEST_F(EnglishInterfaceTest, NoChineseTextInAnyRunningMode)
{
    const QList<int> modes = {RUNNING_MODE_SPECTROMETER, RUNNING_MODE_RAMAN,      RUNNING_MODE_TRANSMISSION,
                              RUNNING_MODE_REFLECTION,   RUNNING_MODE_RADIOMETRY, RUNNING_MODE_ABSORBANCE,
                              RUNNING_MODE_CONCENTRATION, RUNNING_MODE_LASER_GAUGE};
    for (int mode : modes) {
        store->setRunningMode(mode);
        MainWindow *w = open();
        ASSERT_EQ(MainWindowProbe(w).workbenchState().runningMode(), mode);
        const QString name = QString::number(mode);
        // The test functions bring their menus onto the bar.
        if (!w->action("testFunctionsAct")->isChecked())
            w->action("testFunctionsAct")->trigger();
        texts.visitedMenus.clear();
        // The dialogs made on their first opening are read with the window's own.
        w->libraryEntryDialog();
        texts.widgetTree("mode " + name + " window:", w);
        texts.actions("mode " + name + " menu bar:", w->menuBar()->actions());
        // The context menus the pages offer.
        for (QWidget *page : w->findChildren<QWidget *>()) {
            if (page->contextMenuPolicy() != Qt::CustomContextMenu)
                continue;
            scanner.command = QString("mode %1, right click on %2").arg(name, pathOf(page));
            emit page->customContextMenuRequested(page->rect().center());
            QApplication::processEvents();
        }

        // Every command the menus and tool bars offer.
        QList<QAction *> offered = w->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
        for (QMenu *menu : texts.visitedMenus)
            offered += menu->actions();
        QList<QAction *> commands;
        for (QAction *a : offered)
            if (!a->isSeparator() && !a->menu() && !skippedCommands.contains(a->objectName()) && !commands.contains(a))
                commands << a;
        for (QAction *a : commands)
            run(w, a, name);
        MainWindow::resetInstance();
        remotePeer.calls.clear();
    }
    // The walk reached the commands, their dialogs and their messages.
    std::cout << commandsRun << " commands run, " << texts.trees << " windows and dialogs read, "
              << scanner.prompts.size() << " messages read, " << scanner.menus << " context menus read\n";
    EXPECT_GE(commandsRun, 8 * 60);
    EXPECT_GE(texts.trees, 8 * 12);
    EXPECT_GE(scanner.prompts.size(), 8 * 20);
    EXPECT_GE(scanner.menus, 8);
    QStringList found = texts.found.values();
    found.sort();
    EXPECT_TRUE(found.isEmpty()) << found.size() << " texts are still Chinese:\n"
                                 << found.join('\n').toStdString();
    QStringList oversized = texts.oversized.values();
    oversized.sort();
    EXPECT_TRUE(oversized.isEmpty()) << oversized.size() << " dialogs do not fit a 1366 x 768 screen:\n"
                                     << oversized.join('\n').toStdString();
}

// Windows of accessories and devices that no menu command opens yet, and the 3-D view, whose
// command is in no menu.
TEST_F(EnglishInterfaceTest, NoChineseTextInAccessoryWindows)
{
    SerialPort port;
    SessionSpectrometers spectrometers;
    struct NoRecords : Visualize3DHost
    {
        bool latestSpectrum(QVector<double> &, QVector<double> &) const override { return false; }
        QString fastSavePath() const override { return QString(); }
        QString lastExportPath() const override { return QString(); }
    } noRecords;
    const std::vector<std::pair<const char *, std::function<QWidget *()>>> windows = {
        {"serial spectrometer", [&spectrometers] { return new SerialSpectrometerProbeDialog(spectrometers); }},
        {"motor port", [] { return new MotorComWidget; }},
        {"camera settings", [] { return new CameraSettingsWidget(nullptr); }},
        {"temperature stage", [] { return new ConstantTempStationWidget; }},
        {"power supply", [&port] { return new PowerControl(port); }},
        {"firmware upgrade", [] { return new FirmwareUpgradesDialog(QStringLiteral("simulated")); }},
        {"3-D view", [&noRecords] { return new Q3DVisualizePanel(noRecords, nullptr); }},
    };
    for (const auto &entry : windows) {
        std::unique_ptr<QWidget> window(entry.second());
        texts.widgetTree(QString::fromUtf8(entry.first) + ":", window.get());
    }
    EXPECT_EQ(texts.trees, int(windows.size()));
    QStringList found = texts.found.values();
    found.sort();
    EXPECT_TRUE(found.isEmpty()) << found.size() << " texts are still Chinese:\n" << found.join('\n').toStdString();
}

// The PDF report's header is read by whoever the report goes to: it speaks the interface's language.
TEST_F(EnglishInterfaceTest, ThePdfReportHeaderSpeaksEnglish)
{
    FileReaderManager files;
    const QString html = files.buildReportHtml("plot.png", 700, 400, 50, 50, 785);
    EXPECT_FALSE(hasHan(html)) << html.toStdString();
    for (const char *label : {"Integration time: 50 ms", "Laser power: 50 mW", "Centre wavelength: 785 nm", "Spectrum image: "})
        EXPECT_TRUE(html.contains(QString::fromLatin1(label))) << label;
    // Each field's label stands apart from its value.
    FileReaderManager::ReportFacts facts;
    facts.dateTime = "2026-12-24 21:30:05";
    facts.spectrometer = "SIM512";
    facts.averages = "4";
    facts.xAxisTitle = "Wavelength(nm)";
    facts.yAxisTitle = "Intensity (counts)";
    const QString full = files.buildReportHtml("plot.png", 700, 400, 50, 50, 785, facts);
    for (const char *label : {"Date and time: 2026", "Spectrometer: SIM512", "Averages: 4", "X axis: Wavelength",
                              "Y axis: Intensity (counts)"})
        EXPECT_TRUE(full.contains(QString::fromLatin1(label))) << label;
}
