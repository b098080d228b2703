// What the device panel asks of the window's pages and actions, answered from the pages and the
// command table's rows alone: absent pages answer "not present", the panel's action names find
// the window's actions, and a page handed in after the links is read at the next call.
#include "ui/mainwindow/WindowPageLinks.h"

#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {
struct Rows
{
    Rows()
    {
        for (WindowAction id : {WindowAction::darkCollectAct, WindowAction::lightCollectAct,
                                WindowAction::singleCollectAct, WindowAction::externalTriggerResetAct,
                                WindowAction::serialConnectAct})
            rows[std::size_t(id)] = new QAction(&owner);
    }
    QAction *at(WindowAction id) const { return rows[std::size_t(id)]; }
    QObject owner;
    WindowPageLinks::ActionRows rows{};
};
} // namespace

TEST(WindowPageLinks, AbsentPagesAnswerNotPresent)
{
    Rows actions;
    WindowPageLinks links(actions.rows);
    EXPECT_FALSE(links.timeSeriesRecording());
    EXPECT_FALSE(links.sequenceAccumulates(COLLECT_INTENSITY_SERIES));
    EXPECT_FALSE(links.sequenceFirstSample(COLLECT_PEAK_SERIES));
    EXPECT_TRUE(links.sequenceSeries(COLLECT_INTENSITY_SERIES).isEmpty());
    EXPECT_EQ(links.sequenceDialogOf(COLLECT_PERIODIC), nullptr);
    const ScanPointInfo none = links.scanPoint();
    EXPECT_EQ(none.indexX, ScanPointInfo().indexX);
    EXPECT_EQ(none.groupItem, nullptr);
    // Nothing to tell: no page takes the calls, and none is made for them.
    links.appendTimeSeriesSample();
    links.scheduleNextSequenceSample(COLLECT_INTENSITY_SERIES);
    links.sampleSequenceSpectrum(COLLECT_PEAK_SERIES);
    links.hyperPointCollected();
    links.addReadTime(5.0);
}

TEST(WindowPageLinks, ThePanelsActionNamesFindTheWindowsActions)
{
    Rows actions;
    WindowPageLinks links(actions.rows);
    const struct
    {
        const char *text;
        WindowAction id;
    } names[] = {{"保存背景", WindowAction::darkCollectAct},
                 {"保存明光谱", WindowAction::lightCollectAct},
                 {"单次", WindowAction::singleCollectAct},
                 {"复位", WindowAction::externalTriggerResetAct},
                 {"串口光谱仪扫描", WindowAction::serialConnectAct}};
    for (const auto &n : names) {
        const QString text = QString::fromUtf8(n.text);
        ASSERT_EQ(links.panelAction(text), actions.at(n.id)) << n.text;
        links.setPanelActionEnabled(text, false);
        EXPECT_FALSE(actions.at(n.id)->isEnabled()) << n.text;
        links.setPanelActionVisible(text, false);
        EXPECT_FALSE(actions.at(n.id)->isVisible()) << n.text;
    }
    // A text the window has no action for is left alone.
    EXPECT_EQ(links.panelAction(QString::fromUtf8("连续")), nullptr);
    links.setPanelActionEnabled(QString::fromUtf8("连续"), false);
    links.setSerialScanActionText(QString::fromUtf8("关闭串口光谱仪"));
    EXPECT_EQ(actions.at(WindowAction::serialConnectAct)->text(), QString::fromUtf8("关闭串口光谱仪"));
}

TEST(WindowPageLinks, APageHandedInAfterTheLinksIsReadAtTheNextCall)
{
    Rows actions;
    WindowPageLinks links(actions.rows);
    links.addReadTime(4.0);
    CollectEfficiencyPanel efficiency(nullptr);
    links.setEfficiencyPanel(&efficiency);
    links.addReadTime(6.5);
    EXPECT_EQ(efficiency.readTimes(), QVector<double>({6.5}));
    {
        // A page gone is not present again.
        CollectEfficiencyPanel shortLived(nullptr);
        links.setEfficiencyPanel(&shortLived);
    }
    links.addReadTime(7.0);
    EXPECT_EQ(efficiency.readTimes(), QVector<double>({6.5}));
}
