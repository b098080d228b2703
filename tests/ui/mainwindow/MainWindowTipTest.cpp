/*
 * Checks the short on-screen tips: how long they stay, where they stand relative to the window and
 * to a modal dialog, and how they arrive from a worker thread or a failed settings write. The
 * tests find tips by listing the live Toast widgets, which are shared by the whole process. They
 * therefore drop all tips before they start and after they finish, or a leftover would spoil the
 * next count.
 */
#include "MainWindowFixture.h"

#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "acquisition/Fastsave.h"
#include "ui/widgets/Toast.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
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
    // Deleted at once and not through deleteLater(), so the next liveToasts() call is empty
    // without event processing.
    for (Toast *t : liveToasts())
        delete t;
}
}

TEST_F(MainWindowTest, TheOneArgumentTipLasts500Ms)
{
    dropAllToasts();
    MainWindow *w = open();
    // The third row passes 0 explicitly and still expects 500, so 0 means the default time and not
    // a tip that vanishes at once.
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
    // The expected place comes from Toast's own placement function, so this checks which rectangle
    // the tip is centred on, not the formula.
    EXPECT_EQ(toasts.first()->pos(), Toast::popupPosition(reference, toasts.first()->size()));
    dropAllToasts();
}

TEST(ToastPlacement, ATipStandsClearOfADialog)
{
    // A 100 × 70 tip in a 1600 × 1000 reference; the dialog's rectangles as left, top, width, height.
    const QRect reference(0, 0, 1600, 1000);
    // Below: the dialog ends at 300 + 300 = 600, plus 8 gives 608. Above: under the dialog the tip
    // would end at 990 + 8 + 70 = 1068, past 1000, so it goes to 700 - 8 - 70 = 622. Right: 500 +
    // 400 + 8 = 908, with 700 px free against 500 on the left. Left: 900 - 8 - 100 = 792. At y =
    // 599 the tip shares the dialog's last pixel row; at 600 it shares none.
    const struct { const char *name; QRect tip, dialog; QPoint expected; } cases[] = {
        {"apart: unchanged", QRect(0, 0, 100, 70), QRect(500, 500, 200, 200), QPoint(0, 0)},
        {"room below: 8 px under its bottom", QRect(550, 550, 100, 70), QRect(500, 300, 400, 300), QPoint(550, 608)},
        {"no room below: 8 px above its top", QRect(550, 750, 100, 70), QRect(500, 700, 400, 290), QPoint(550, 622)},
        {"nearly the reference's height, more room right", QRect(550, 550, 100, 70), QRect(500, 20, 400, 960),
         QPoint(908, 550)},
        {"nearly the reference's height, more room left", QRect(950, 550, 100, 70), QRect(900, 20, 400, 960),
         QPoint(792, 550)},
        {"touching its bottom edge only counts as covering", QRect(550, 599, 100, 70), QRect(500, 300, 400, 300),
         QPoint(550, 608)},
        {"just under it: apart", QRect(550, 600, 100, 70), QRect(500, 300, 400, 300), QPoint(550, 600)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = Toast::clearOf(c.tip, c.dialog, reference);
        EXPECT_EQ(at, c.expected);
        EXPECT_FALSE(QRect(at, c.tip.size()).intersects(c.dialog));
    }
}

TEST_F(MainWindowTest, ATipMovesOffAModalDialogShownOverIt)
{
    dropAllToasts();
    MainWindow *w = open();
    // As at start-up: a long notice up, then the running-mode chooser (a modal dialog) shown
    // over the window's middle, where the notice stands.
    Toast::showTip("a long notice", 5000, nullptr);
    ASSERT_EQ(liveToasts().size(), 1);
    Toast *toast = liveToasts().first();
    QDialog dialog;
    auto *ok = new QPushButton("OK", &dialog);
    const QRect tipAt(toast->pos(), toast->size());
    // The dialog starts 200 px left of and 150 px above the tip's centre. Its button, at x 150 to
    // 250 and y 150, then begins right at that centre, so a tip that stayed put would cover it.
    dialog.setGeometry(QRect(tipAt.center() - QPoint(200, 150), QSize(400, 200)));
    ok->setGeometry(150, 150, 100, 30);
    dialog.setModal(true);
    dialog.show();
    // Compared with the place recorded earlier, because the tip may already have moved during
    // show(). Without a real overlap the wait below would prove nothing.
    ASSERT_TRUE(dialog.frameGeometry().intersects(tipAt));
    ASSERT_TRUE(waitFor([&] { return !QRect(toast->pos(), toast->size()).intersects(dialog.frameGeometry()); }));
    // Inside the window still, and the dialog's button uncovered.
    EXPECT_TRUE(w->geometry().contains(QRect(toast->pos(), toast->size())));
    EXPECT_FALSE(QRect(toast->pos(), toast->size()).intersects(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));

    // A tip shown while the dialog is up stands clear of it from the start.
    Toast::showTip("another", 1000, nullptr);
    for (Toast *t : liveToasts())
        EXPECT_FALSE(QRect(t->pos(), t->size()).intersects(dialog.frameGeometry())) << t->label()->text().toStdString();
    dialog.hide();
    dropAllToasts();
}

TEST_F(MainWindowTest, ATipWithoutParentCreatesTheWindow)
{
    dropAllToasts();
    Toast::showTip("first", 1000, nullptr);
    window = MainWindow::getInstance();
    ASSERT_NE(window, nullptr);
    // Building the window in the middle of showTip() must neither lose the tip nor show it twice.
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
    // The GUI thread is blocked here, so the worker must be able to finish without it. The tip is
    // created only when waitFor() processes events again.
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
    // Two setters ran into the unwritable file, yet a single tip is up.
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.first()->label()->text().contains(softIni));
    EXPECT_EQ(toasts.first()->holdMilliseconds(), 3000);
    dropAllToasts();
}
