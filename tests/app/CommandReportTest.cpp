/*
 * Plays operator sessions against a CommandReport and checks the status line after each step. A
 * session is a table of steps that run hands to one report in order, so a step's result depends on
 * the commands begun and ended before it. A command is opened by begin and closed by an
 * acquisition, end, refuse or told; a continuous run stays open beneath the commands given while
 * it goes on.
 */
#include "app/CommandReport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One step of the operator's session: what happens, and the status line it leaves ("" = the
// line is left as it was).
struct Step
{
    const char *what;
    // Returns the new status line; an earlier call within the same step can have its own result
    // dropped.
    std::function<QString(CommandReport &)> act;
    // UTF-8 text. An empty one matches both a null and an empty QString.
    const char *status;
};

// One report serves the whole table, so moving or removing a step changes what later steps see. A
// mismatch is recorded and the remaining steps still run.
void run(const std::vector<Step> &steps)
{
    CommandReport report;
    for (const Step &s : steps)
        EXPECT_EQ(s.act(report), QString::fromUtf8(s.status)) << s.what;
}

// The flag says whether the frame belongs to a continuous run that goes on. With false the
// acquisition is over and closes the waiting command.
QString acquisitionEnds(CommandReport &r) { return r.acquisitionEnded(false); }
QString frameOfTheRun(CommandReport &r) { return r.acquisitionEnded(true); }

} // namespace

// An end is credited to the command that waits for it and uses it up, so the third end finds no
// owner and gets the general text.
TEST(CommandReport, ASingleAcquisitionReportsItsOwnEndNotTheGeneralOne)
{
    run({
        {"单次 pressed", [](CommandReport &r) { return r.begin("单次"); }, "单次"},
        {"its spectrum ends", acquisitionEnds, "单次：完成"},
        {"保存暗光谱 pressed", [](CommandReport &r) { return r.begin("保存暗光谱"); }, "保存暗光谱"},
        {"the dark ends", acquisitionEnds, "保存暗光谱：完成"},
        {"an acquisition no command started", acquisitionEnds, "操作完成"},
    });
}

// A scan brings its own name and needs no begin. The count picks the wording, and with 0 devices
// the further arguments tell whether the simulated spectrometer is listed and how many serial ones
// answered. The last step shows that told closed the 单次 begun before it; otherwise the acquisition
// would end as 单次：完成.
TEST(CommandReport, ScansReportWhatTheyFound)
{
    run({
        {"单次 done", [](CommandReport &r) { r.begin("单次"); return r.acquisitionEnded(false); }, "单次：完成"},
        {"scan finds one", [](CommandReport &r) { return r.scanEnded("USB驱动光谱仪扫描", 1); }, "USB驱动光谱仪扫描：完成，找到1台设备"},
        {"scan finds three", [](CommandReport &r) { return r.scanEnded("USB驱动光谱仪扫描", 3); }, "USB驱动光谱仪扫描：完成，找到3台设备"},
        {"serial open told", [](CommandReport &r) { r.begin("单次"); return r.told("串口光谱仪已关闭"); }, "串口光谱仪已关闭"},
        {"scan finds none", [](CommandReport &r) { return r.scanEnded("USB驱动光谱仪扫描", 0); }, "没有找到合适的光谱仪器设备"},
        {"scan finds none and lists the stand-in", [](CommandReport &r) { return r.scanEnded("USB驱动光谱仪扫描", 0, true); },
         "USB驱动光谱仪扫描：没有找到光谱仪，列出的是模拟光谱仪"},
        {"scan finds none and lists the stand-in and two serial lines",
         [](CommandReport &r) { return r.scanEnded("USB驱动光谱仪扫描", 0, true, 2); },
         "USB驱动光谱仪扫描：没有找到USB光谱仪，列出的是模拟光谱仪和2台应答的串口光谱仪"},
        {"then an unowned acquisition", acquisitionEnds, "操作完成"},
    });
}

// The second argument of begin marks a run, whose frames leave the line alone. A command begun
// meanwhile takes the next frame as its end, and later frames keep its report. With the second
// argument of end set, the stop is remembered, so a late frame repeats 停止：完成 instead of the
// general text, until the next begin.
TEST(CommandReport, AContinuousRunKeepsItsLineUntilTheStopAndLateFramesRepeatTheStop)
{
    run({
        {"连续 pressed", [](CommandReport &r) { return r.begin("连续", true); }, "连续：采集中"},
        {"a frame", frameOfTheRun, ""},
        {"another frame", frameOfTheRun, ""},
        {"保存暗光谱 during the run", [](CommandReport &r) { return r.begin("保存暗光谱"); }, "保存暗光谱"},
        {"the frame that takes the dark", frameOfTheRun, "保存暗光谱：完成"},
        {"the run goes on, the dark's report stays", frameOfTheRun, ""},
        {"停止 pressed", [](CommandReport &r) { r.begin("停止"); return r.end(true, true); }, "停止：完成"},
        {"a frame still under way ends", acquisitionEnds, "停止：完成"},
        {"单次 afterwards", [](CommandReport &r) { return r.begin("单次"); }, "单次"},
        {"its spectrum", acquisitionEnds, "单次：完成"},
    });
}

// After end or refuse no command is pending: an acquisition that follows gets the general text,
// and a further end returns an empty line.
TEST(CommandReport, CommandsThatEndAtOnceAndRefusals)
{
    run({
        {"an export written", [](CommandReport &r) { r.begin("导出光谱数据"); return r.end(true); }, "导出光谱数据：完成"},
        {"an export not written", [](CommandReport &r) { r.begin("导出光谱数据"); return r.end(false); }, "导出光谱数据：未完成"},
        {"then an unowned acquisition", acquisitionEnds, "操作完成"},
        {"a refused 单次", [](CommandReport &r) { r.begin("单次"); return r.refuse("没有找到合适的光谱仪器设备"); },
         "没有找到合适的光谱仪器设备"},
        {"nothing pending after a refusal", [](CommandReport &r) { return r.pending(); }, ""},
        {"an end with no command waiting leaves the line", [](CommandReport &r) { return r.end(true); }, ""},
    });
}

// The refusal closes the reference command but not the run. Were the command still waiting, the
// next frame would report it as done.
TEST(CommandReport, ARefusalDuringARunLeavesTheRunItsLine)
{
    run({
        {"连续 pressed", [](CommandReport &r) { return r.begin("连续", true); }, "连续：采集中"},
        {"a refused reference", [](CommandReport &r) { r.begin("保存明光谱"); return r.refuse("失败"); }, "失败"},
        {"the next frame leaves the refusal", frameOfTheRun, ""},
    });
}

// As with a refusal, an end without success must take the command away, or the run's next frame
// would be counted as its completion.
TEST(CommandReport, ACommandThatFailsDuringARunHandsTheLineBack)
{
    run({
        {"连续 pressed", [](CommandReport &r) { return r.begin("连续", true); }, "连续：采集中"},
        {"保存背景 does not start", [](CommandReport &r) { r.begin("保存背景"); return r.end(false); }, "保存背景：未完成"},
        {"the run's frames leave the report", frameOfTheRun, ""},
    });
}

// A reason takes the place of 完成: behind the command's name if one is waiting or running, alone if
// none is. Within a run it is given again for each refused frame, and a null reason counts as a
// good frame.
TEST(CommandReport, AFrameThatMeansNothingIsToldInsteadOfDone)
{
    const char *why = "参比光谱与其暗光谱相同，无法计算比值";
    run({
        {"单次 pressed", [](CommandReport &r) { return r.begin("单次"); }, "单次"},
        {"its frame is refused", [why](CommandReport &r) { return r.acquisitionEnded(false, why); },
         "单次：参比光谱与其暗光谱相同，无法计算比值"},
        {"an unowned refused frame", [why](CommandReport &r) { return r.acquisitionEnded(false, why); },
         "参比光谱与其暗光谱相同，无法计算比值"},
        {"连续 pressed", [](CommandReport &r) { return r.begin("连续", true); }, "连续：采集中"},
        {"each refused frame of the run", [why](CommandReport &r) { return r.acquisitionEnded(true, why); },
         "连续：参比光谱与其暗光谱相同，无法计算比值"},
        {"and the next", [why](CommandReport &r) { return r.acquisitionEnded(true, why); },
         "连续：参比光谱与其暗光谱相同，无法计算比值"},
        {"a good frame keeps the line", [](CommandReport &r) { return r.acquisitionEnded(true, QString()); }, ""},
    });
}
