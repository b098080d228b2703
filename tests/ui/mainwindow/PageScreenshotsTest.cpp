// Pictures of the window's pages for a person to look at: the stage, concentration and peak pages
// and the time-series dialog, in English on a 1600 x 1000 and a 1366 x 768 screen. Run on demand
// (--gtest_also_run_disabled_tests) with TARVEX_SHOTS_DIR naming the folder they go to.
#include "MainWindowFixture.h"

#include "app/Translation.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ui/tables/PeakTableWidget.h"

#include <QDialog>
#include <QDir>
#include <QTabWidget>
#include <QTranslator>
#include "MainWindowProbe.h"

// Opens the window with a translation installed, shows the chosen pages at two sizes and saves
// each as a PNG named by page, screen size and tag. Without a target folder it skips, and the only
// checks are that the translation loads and the pictures are saved.
TEST_F(MainWindowTest, DISABLED_PageScreenshots)
{
    const QString folder = qEnvironmentVariable("TARVEX_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TARVEX_SHOTS_DIR names no folder";
    const QString tag = qEnvironmentVariable("TARVEX_SHOTS_TAG", "after");
    QTranslator translator;
    ASSERT_TRUE(Translation::load(translator, 3));
    // Installed before open(), so that texts set while the window is being built are already
    // translated.
    QCoreApplication::installTranslator(&translator);
    store->setRunningMode(51);
    store->setMotorAxisType(1);
    MainWindow *w = open();
    for (const QSize &screen : {QSize(1600, 1000), QSize(1366, 768)}) {
        const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());
        w->showNormal();
        // The window is 100 pixels lower than the screen named in the file: 900 for 1600x1000.
        w->resize(screen.width(), screen.height() - 100);
        // Several rounds, since handling one resize or layout event can post further ones.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const auto save = [&](const QString &name, QWidget *what) {
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            EXPECT_TRUE(what->grab().save(QDir(folder).filePath(QString("%1-%2-%3.png").arg(name, size, tag))));
        };
        panelsOf(w).leftTabWidget->setCurrentWidget(panelsOf(w).microscopeWidget);
        panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).slopeGraphWidget);
        save("microscope-and-concentration", w);
        panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).peakTableWidget);
        save("peak-table", w);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(top);
            // The dialog is recognised by its class name, so its header is not needed.
            if (!dialog || !dialog->inherits("TimeSequenceDialog"))
                continue;
            dialog->show();
            save("time-series-dialog", dialog);
            dialog->hide();
            break;
        }
    }
    QCoreApplication::removeTranslator(&translator);
}
