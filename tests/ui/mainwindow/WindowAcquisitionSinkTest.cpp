// The acquisition thread's window sink over the status line and the efficiency page on their own.
#include "ui/mainwindow/WindowAcquisitionSink.h"

#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/mainwindow/WindowStatusLine.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

TEST(WindowAcquisitionSink, TemperatureGoesToTheStatusLineReadTimesToTheEfficiencyPage)
{
    QMainWindow window;
    auto *bar = new QToolBar(&window);
    WindowStatusLine line;
    line.buildProgress(*bar);
    line.buildPermanentWidgets(*window.statusBar());
    line.buildTexts(window, *window.statusBar());
    auto *efficiency = new CollectEfficiencyPanel(nullptr);
    WindowAcquisitionSink sink(line, efficiency);

    sink.setTemperatureText(QString::fromUtf8("当前温度:-10.50℃"));
    EXPECT_EQ(line.temperatureLabel()->text(), QString::fromUtf8("当前温度:-10.50℃"));

    sink.addReadTimes({4.0, 6.5, 5.25});
    EXPECT_EQ(efficiency->writePosition(), 3);
    EXPECT_EQ(efficiency->readTimes(), QVector<double>({4.0, 6.5, 5.25}));

    // A page that is gone takes nothing in.
    delete efficiency;
    sink.addReadTimes({7.0});
}
