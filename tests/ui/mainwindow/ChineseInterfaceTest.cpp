// In both Chinese interfaces the titles the window writes itself speak Chinese: the plot's
// intensity axis, in the raw and the processed display.
#include "MainWindowFixture.h"

#include "app/Translation.h"
#include "ui/plots/VisualizePanel.h"

#include <qcustomplot.h>

#include <QTranslator>

// The resource initialiser must sit outside any namespace.
static void initChineseTranslations()
{
    Q_INIT_RESOURCE(translations);
}

TEST_F(MainWindowTest, ThePlotsIntensityTitleSpeaksTheChineseInterfaces)
{
    initChineseTranslations();
    const struct { int language; const char *title; } cases[] = {{1, "强度"}, {2, "強度"}, {3, "Intensity"}};
    for (const auto &c : cases) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, c.language));
        QCoreApplication::installTranslator(&translator);
        store->setRunningMode(1);
        MainWindow *w = open();
        QCustomPlot *plot = w->visualizePanel()->findChild<QCustomPlot *>();
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->yAxis->label(), QString::fromUtf8(c.title)) << c.language;
        MainWindow::resetInstance();
        QCoreApplication::removeTranslator(&translator);
    }
}
