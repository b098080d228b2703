#pragma once

#include <QString>

class SpectrumPlotter;

// What the search panel needs of the window: the plot the library curves go on, the status bar,
// the library page, its notes and its detection command. The window implements it; tests give
// their own. The defaults answer "nothing there": no plot, nothing shown.
class SearchWindowHost
{
public:
    virtual ~SearchWindowHost() = default;

    // The plotter that draws the library curves on the plot of the current display panel as
    // overlays beside the records.
    virtual SpectrumPlotter *plotter() const { return nullptr; }
    // The status-bar progress.
    virtual void updateProgress(int value) { Q_UNUSED(value) }
    // Brings the library panel's last page ("匹配结果") up.
    virtual void showLibraryResultsPage() {}
    // A passing note over the window.
    virtual void showToast(const QString &text, int ms)
    {
        Q_UNUSED(text)
        Q_UNUSED(ms)
    }
    // The window's detection command.
    virtual void detection() {}
};
