#include "MainWindowFixture.h"

#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "acquisition/Fastsave.h"
#include "ui/widgets/Toast.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QThread>
#include "MainWindowProbe.h"

namespace {
QList<Toast *> liveToasts()
{
    return TestSupport::liveWidgets<Toast>();
}

void dropAllToasts()
{
    for (Toast *t : liveToasts())
        delete t;
}
}

TEST_F(MainWindowTest, TheOneArgumentTipLasts500Ms)
{
    dropAllToasts();
    MainWindow *w = open();
    const struct { std::function<void()> show; int hold; } cases[] = {
        {[w] { w->showTip("saved"); }, 500},
        {[w] { w->showTip("saved", 1500); }, 1500},
        {[w] { w->showTip("saved", 0); }, 500},
    };
    for (const auto &c : cases) {
        c.show();
        const QList<Toast *> toasts = liveToasts();
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.first()->holdMilliseconds(), c.hold);
        EXPECT_EQ(toasts.first()->label()->text(), "saved");
        dropAllToasts();
    }
}

TEST_F(MainWindowTest, ATipWithoutParentIsCentredOverTheWindow)
{
    dropAllToasts();
    MainWindow *w = open();
    const QRect reference = w->geometry();
    Toast::showTip("over the window", 1000, nullptr);
    const QList<Toast *> toasts = liveToasts();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first()->pos(), Toast::popupPosition(reference, toasts.first()->size()));
    dropAllToasts();
}

TEST_F(MainWindowTest, ATipWithoutParentCreatesTheWindow)
{
    dropAllToasts();
    Toast::showTip("first", 1000, nullptr);
    window = MainWindow::getInstance();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(liveToasts().size(), 1);
    dropAllToasts();
}

TEST_F(MainWindowTest, AWorkersTipReachesTheWindowOnTheGuiThread)
{
    dropAllToasts();
    MainWindow *w = open();
    // The fast-save writer tells its tips from its own thread.
    Fastsave *writer = DeviceSessionProbe::fastSave(panelsOf(w).devicePanel->session()).get();
    ASSERT_NE(writer, nullptr);
    QThread *worker = QThread::create([writer] { emit writer->tipRequested(QString::fromUtf8("采集完成"), 1000); });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    ASSERT_TRUE(waitFor([] { return !liveToasts().isEmpty(); }));
    Toast *toast = liveToasts().first();
    EXPECT_EQ(toast->thread(), QApplication::instance()->thread());
    EXPECT_EQ(toast->label()->text(), QString::fromUtf8("采集完成"));
    EXPECT_EQ(toast->holdMilliseconds(), 1000);
    dropAllToasts();
}

TEST_F(MainWindowTest, UnwritableSettingsAreToldAsATip)
{
    dropAllToasts();
    open();
    // A folder in place of soft.ini: the next setter cannot write its file.
    const QString softIni = store->getDataDir() + "/soft.ini";
    QFile::remove(softIni);
    ASSERT_TRUE(QDir().mkpath(softIni));
    store->setSnr(3);
    store->setSnr(4);
    ASSERT_TRUE(waitFor([] { return !liveToasts().isEmpty(); }));
    const QList<Toast *> toasts = liveToasts();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.first()->label()->text().contains(softIni));
    EXPECT_EQ(toasts.first()->holdMilliseconds(), 3000);
    dropAllToasts();
}
