#include "AcquisitionFixture.h"
#include "AutoIntegrationDialog.h"
#include "AutoIntegrationThread.h"

#include "FixedWaits.h"
#include "Prompter.h"
#include "QueuedWait.h"
#include "SpectrometerManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <qcustomplot.h>

#include <cmath>
#include <memory>

#include <QComboBox>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVector>

// The device panel and main window as the automatic exposure reaches them:
// the same invokable signatures, with a record of every call and its thread.
class AutoIntegrationTargetsDouble : public QObject
{
    Q_OBJECT
public:
    AutoIntegrationTargetsDouble();

    Q_INVOKABLE void setIntegrationTimeUS(quint64 us);
    Q_INVOKABLE void showTip(QString text, int ms);

    QComboBox combo;
    QVector<quint64> times;
    QStringList tips;
    QVector<int> tipMs;
    QStringList events;
    QVector<QThread *> callThreads;
};

AutoIntegrationTargetsDouble::AutoIntegrationTargetsDouble()
{
    connect(&combo, &QComboBox::currentTextChanged, this, [this](const QString &text) { events << "select " + text; });
}

void AutoIntegrationTargetsDouble::setIntegrationTimeUS(quint64 us)
{
    times << us;
    events << QString("time %1").arg(us);
    callThreads << QThread::currentThread();
}

void AutoIntegrationTargetsDouble::showTip(QString text, int ms)
{
    tips << text;
    tipMs << ms;
    callThreads << QThread::currentThread();
}

namespace {

// Integer device of 64 pixels over 400 .. 431.5 nm with one peak on pixel 20:
// its maximum is 1000 + countsPerMs · t[ms], up to 65535.
ZelSimDeviceScript peakDevice(const QByteArray &serial, double countsPerMs)
{
    ZelSimDeviceScript s;
    s.channels = { { "SIM2048", serial } };
    s.pixelCount = 64;
    s.wavelengthPolynomial = { 400.0, 0.5 };
    s.darkLevel = 1000.0;
    s.darkSlope = 0.0;
    if (countsPerMs > 0)
        s.peaks = { { 410.0, 2.0, countsPerMs } };
    return s;
}

constexpr int Ceiling = 120000;

class AutoIntegrationTest : public AcquisitionFixture
{
protected:
    void SetUp() override
    {
        AcquisitionFixture::SetUp();
        FixedWaits::setScale(0.01);
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        thread.reset();
        Prompter::setInstance(nullptr);
        AcquisitionFixture::TearDown();
    }

    QString open(int index, double countsPerMs)
    {
        const QString key = openUsb(index, peakDevice(QByteArray("SIB~AUTO000") + QByteArray::number(index), countsPerMs));
        gui.combo.addItem(key);
        return key;
    }

    void makeThread()
    {
        AutoIntegrationTargets targets;
        targets.devicePanel = &gui;
        targets.deviceCombo = &gui.combo;
        targets.tipTarget = &gui;
        thread = std::make_unique<AutoIntegrationThread>(targets);
        QObject::connect(thread.get(), &AutoIntegrationThread::spectrmData, &gui,
                         [this](QString key, uint us, QVector<double> x, QVector<double> y) {
                             trialKeys << key;
                             trialTimes << us;
                             trialSizes << qMakePair(x.size(), y.size());
                         });
    }

    // Runs the search to its end while this thread's events (the hand-overs) run.
    void runToEnd()
    {
        AutoIntegrationThread *t = thread.get();
        ASSERT_TRUE(waitQueued(t, &QThread::finished, Ceiling, [t] { t->start(); })) << "the search did not end";
        QCoreApplication::processEvents();
    }

    ScriptedPrompter prompter;
    AutoIntegrationTargetsDouble gui;
    std::unique_ptr<AutoIntegrationThread> thread;
    QStringList trialKeys;
    QVector<uint> trialTimes;
    QVector<QPair<int, int>> trialSizes;
};

} // namespace

TEST_F(AutoIntegrationTest, FindsTheTimeOfTheTargetAndHandsItToTheDevicePanel)
{
    const QString key = open(0, 2000.0);
    gui.combo.addItem("other");
    gui.combo.setCurrentText("other");
    gui.events.clear();
    makeThread();
    runToEnd();

    // 1000 + 2000 counts/ms · t = 30000 at t = 14.5 ms.
    ASSERT_EQ(gui.times.size(), 1);
    const double found = double(gui.times[0]);
    EXPECT_LE(std::fabs(found - 14500.0), found / 16.0 + 1.0) << found;
    EXPECT_EQ(gui.events, (QStringList { "select " + key, QString("time %1").arg(gui.times[0]) }));
    EXPECT_EQ(gui.tips, QStringList { "光谱仪" + key + "积分时间调整完成。" });
    EXPECT_EQ(gui.tipMs, QVector<int> { 1500 });
    for (QThread *t : gui.callThreads)
        EXPECT_EQ(t, QCoreApplication::instance()->thread());
    // Every trial was shown, the first at 1.5 times the stored 50000 µs, the last at the time handed over.
    ASSERT_FALSE(trialTimes.isEmpty());
    EXPECT_EQ(trialTimes.front(), 75000u);
    EXPECT_EQ(quint64(trialTimes.back()), gui.times[0]);
    for (const auto &sizes : trialSizes)
        EXPECT_EQ(sizes, qMakePair(64, 64));
    EXPECT_EQ(sdk->deviceIntegrationTime(0), gui.times[0]);
    EXPECT_FALSE(thread->stopRequested.load());
}

TEST_F(AutoIntegrationTest, SearchesDeviceAfterDeviceAndReportsAFlatOneAsFailed)
{
    const QString flat = open(0, 0.0);
    const QString peak = open(1, 4000.0);
    makeThread();
    runToEnd();

    EXPECT_EQ(gui.tips, (QStringList { "光谱仪" + flat + "自动调整积分时间失败!", "光谱仪" + peak + "积分时间调整完成。" }));
    // The flat device got no time; the other one did, near (30000 - 1000) / 4 µs·1000.
    ASSERT_EQ(gui.times.size(), 1);
    EXPECT_LE(std::fabs(double(gui.times[0]) - 7250.0), gui.times[0] / 16.0 + 1.0);
    EXPECT_EQ(gui.combo.currentText(), peak);
    // The flat device's trials went up to the limit before the other device's began.
    const int firstOfPeak = trialKeys.indexOf(peak);
    ASSERT_GT(firstOfPeak, 0);
    EXPECT_GE(int(trialTimes[firstOfPeak - 1]), 5000000);
    EXPECT_EQ(trialKeys.lastIndexOf(flat), firstOfPeak - 1);
}

TEST_F(AutoIntegrationTest, AHardSegmentingDeviceSearchesUnsplitAndGetsItsModeBack)
{
    const QString key = open(0, 2000.0);
    ASSERT_EQ(manager->setHardSegmentalCapable(key, true), 0);
    ASSERT_EQ(manager->setLongIntegration(key, SegmentalHard, 4000), 0);
    makeThread();
    QVector<int> modesDuringSearch;
    QObject::connect(
        thread.get(), &AutoIntegrationThread::spectrmData, thread.get(),
        [this, key, &modesDuringSearch](QString, uint, QVector<double>, QVector<double>) {
            int16_t mode = -1;
            int slice = -1;
            manager->getLongIntegration(key, &mode, &slice);
            modesDuringSearch << mode * 100000 + slice;
        },
        Qt::DirectConnection);
    runToEnd();

    ASSERT_FALSE(modesDuringSearch.isEmpty());
    for (int m : modesDuringSearch)
        EXPECT_EQ(m, SegmentalDisabled * 100000 + 4000);
    int16_t mode = -1;
    int slice = -1;
    manager->getLongIntegration(key, &mode, &slice);
    EXPECT_EQ(mode, SegmentalHard);
    EXPECT_EQ(slice, 4000);
    EXPECT_EQ(gui.times.size(), 1);
}

TEST_F(AutoIntegrationTest, AStopEndsTheRunSilentlySkipsTheOtherDevicesAndRestoresTheMode)
{
    const QString first = open(0, 2000.0);
    open(1, 2000.0);
    ASSERT_EQ(manager->setHardSegmentalCapable(first, true), 0);
    ASSERT_EQ(manager->setLongIntegration(first, SegmentalHard, 3000), 0);
    makeThread();
    AutoIntegrationThread *t = thread.get();
    QObject::connect(
        t, &AutoIntegrationThread::spectrmData, t,
        [t](QString, uint, QVector<double>, QVector<double>) { t->stopRequested.store(true); },
        Qt::DirectConnection);
    runToEnd();

    EXPECT_EQ(trialKeys, QStringList { first });
    EXPECT_TRUE(gui.times.isEmpty());
    EXPECT_TRUE(gui.tips.isEmpty());
    EXPECT_FALSE(thread->stopRequested.load());
    int16_t mode = -1;
    int slice = -1;
    manager->getLongIntegration(first, &mode, &slice);
    EXPECT_EQ(mode, SegmentalHard);
    EXPECT_EQ(slice, 3000);
}

TEST_F(AutoIntegrationTest, ADeviceNotMarkedHardSegmentingKeepsItsSettingsUntouched)
{
    const QString key = open(0, 2000.0);
    ASSERT_EQ(manager->setLongIntegration(key, SegmentalSoft, 100000), 0);
    makeThread();
    QVector<int> modes;
    QObject::connect(
        thread.get(), &AutoIntegrationThread::spectrmData, thread.get(),
        [this, key, &modes](QString, uint, QVector<double>, QVector<double>) {
            int16_t mode = -1;
            manager->getLongIntegration(key, &mode, nullptr);
            modes << mode;
        },
        Qt::DirectConnection);
    runToEnd();
    ASSERT_FALSE(modes.isEmpty());
    for (int m : modes)
        EXPECT_EQ(m, SegmentalSoft);
    EXPECT_EQ(sdk->callCount("setLongIntegralInfo"), 0);
}

TEST_F(AutoIntegrationTest, NoDeviceEndsAtOnce)
{
    makeThread();
    runToEnd();
    EXPECT_TRUE(trialKeys.isEmpty());
    EXPECT_TRUE(gui.tips.isEmpty());
    EXPECT_TRUE(gui.times.isEmpty());
}

TEST_F(AutoIntegrationTest, TheDialogSwitchesItsButtonRefusesToCloseWhileSearchingAndReloadsAtTheEnd)
{
    open(0, 2000.0);
    AutoIntegrationTargets targets;
    targets.devicePanel = &gui;
    targets.deviceCombo = &gui.combo;
    targets.tipTarget = &gui;
    int reloads = 0;
    AutoIntegrationDialog dialog(targets, [&reloads] { ++reloads; });
    EXPECT_EQ(dialog.windowTitle(), "自动曝光");
    EXPECT_EQ(dialog.switchButton()->text(), "开始自动曝光");
    EXPECT_EQ(dialog.targetBox()->minimum(), 10000.0);
    EXPECT_EQ(dialog.targetBox()->maximum(), 60000.0);
    EXPECT_EQ(dialog.targetBox()->value(), 30000.0);
    EXPECT_EQ(dialog.plotWidget()->xAxis->label(), "Wavelength");
    EXPECT_EQ(dialog.plotWidget()->yAxis->label(), "Intensity");
    EXPECT_GE(dialog.minimumWidth(), 800);
    EXPECT_GE(dialog.minimumHeight(), 600);
    dialog.targetBox()->setValue(40000);

    // Hold the search at its first trial until the dialog has been checked.
    AutoIntegrationThread *t = dialog.searchThread();
    QObject::connect(
        t, &AutoIntegrationThread::spectrmData, t,
        [t](QString, uint, QVector<double>, QVector<double>) {
            while (!t->stopRequested.load())
                QThread::msleep(1);
        },
        Qt::DirectConnection);
    dialog.switchButton()->click();
    EXPECT_TRUE(dialog.isSearching());
    EXPECT_EQ(dialog.switchButton()->text(), "停止自动曝光");
    EXPECT_EQ(t->targetIntensity.load(), 40000.0);

    QCloseEvent close;
    QCoreApplication::sendEvent(&dialog, &close);
    EXPECT_FALSE(close.isAccepted());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "请先停止自动曝光");

    dialog.switchButton()->click();
    EXPECT_FALSE(dialog.isSearching());
    EXPECT_EQ(dialog.switchButton()->text(), "正在停止");
    EXPECT_FALSE(dialog.switchButton()->isEnabled());

    // The dialog's own finish handler runs in this thread.
    ASSERT_TRUE(QTest::qWaitFor([&reloads] { return reloads == 1; }, Ceiling));
    EXPECT_EQ(dialog.switchButton()->text(), "开始自动曝光");
    EXPECT_TRUE(dialog.switchButton()->isEnabled());
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(dialog.statusLabel()->text().isEmpty());
    EXPECT_TRUE(gui.times.isEmpty());

    QCloseEvent again;
    QCoreApplication::sendEvent(&dialog, &again);
    EXPECT_TRUE(again.isAccepted());
    EXPECT_EQ(prompter.prompts.size(), 1);
}

TEST_F(AutoIntegrationTest, TheDialogShowsEveryTrialSpectrumAndItsTime)
{
    AutoIntegrationTargets targets;
    AutoIntegrationDialog dialog(targets, {});
    dialog.onSpectrmData("SIM#1", 1500, { 400.0, 401.0, 402.0 }, { 10.0, 30.0, 20.0 });
    EXPECT_EQ(dialog.statusLabel()->text(), "SIM#1:1500us");
    ASSERT_EQ(dialog.plotWidget()->graphCount(), 1);
    EXPECT_EQ(dialog.plotWidget()->graph(0)->data()->size(), 3);
    EXPECT_EQ(dialog.plotWidget()->graph(0)->pen().color(), QColor(Qt::blue));
    dialog.onSpectrmData("SIM#1", 2250, { 400.0, 401.0 }, { 1.0, 2.0 });
    ASSERT_EQ(dialog.plotWidget()->graphCount(), 1);
    EXPECT_EQ(dialog.plotWidget()->graph(0)->data()->size(), 2);
    EXPECT_EQ(dialog.statusLabel()->text(), "SIM#1:2250us");
}

TEST_F(AutoIntegrationTest, DestroyingTheDialogDuringASearchStopsItWithoutDeadlock)
{
    open(0, 2000.0);
    AutoIntegrationTargets targets;
    targets.devicePanel = &gui;
    targets.deviceCombo = &gui.combo;
    targets.tipTarget = &gui;
    auto dialog = std::make_unique<AutoIntegrationDialog>(targets, [] {});
    dialog->switchButton()->click();
    // The first trial reached the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog->statusLabel()->text().isEmpty(); }, Ceiling));
    dialog.reset();
    SUCCEED();
}

#include "AutoIntegrationTest.moc"
