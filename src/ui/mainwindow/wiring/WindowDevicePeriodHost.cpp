/*
 * Gives the device panel the periodic save path from the workbench state, and the counter text,
 * ultra-fast state and frame-number switch from the period page. Only the path survives the page's
 * destruction; the others fall back to empty, 0 or no action.
 */
#include "ui/mainwindow/wiring/WindowDevicePeriodHost.h"

#include "app/WorkbenchState.h"
#include "ui/acquisition/PeriodCollectWidget.h"

WindowDevicePeriodHost::WindowDevicePeriodHost(WorkbenchState &state, PeriodCollectWidget &page)
    : state(state), page(&page)
{
}

QString WindowDevicePeriodHost::savePath() const
{
    return state.periodSavePath();
}

QString WindowDevicePeriodHost::counterText() const
{
    const PeriodCollectWidget *shown = page;
    return shown ? shown->savedFramesText() : QStringLiteral("");
}

int WindowDevicePeriodHost::ultraFastState() const
{
    return page ? page->store.state.load() : 0;
}

void WindowDevicePeriodHost::setFrameNumbers(bool on)
{
    if (page)
        page->setFrameNumbersPresent(on);
}
