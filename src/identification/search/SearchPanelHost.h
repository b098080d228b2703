#pragma once

#include <QString>
#include <QVector>

#include <functional>

class DbManager;
class QCustomPlot;
class SpectrumPlotter;

// What the search panel reaches of the rest of the workbench, as narrow
// callables the main window plugs in (tests plug in fakes). An unset entry
// answers "nothing there": no library, no sample, no plot, grade 0, no remote link.
struct SearchPanelHost
{
    // The library of the running mode (MainWindow::dbManager(2)).
    std::function<DbManager *()> library;
    // The selected record's display x and y; false when there is none.
    std::function<bool(QVector<double> *x, QVector<double> *y)> sample;
    // The plot of the current display panel, and the plotter that draws the library curves on it
    // as overlays beside the records.
    std::function<QCustomPlot *()> plot;
    std::function<SpectrumPlotter *()> plotter;
    // The device panel's quality grade of the last spectrum (0 to 10).
    std::function<double()> qualityGrade;
    // The status-bar progress (MainWindow::updateProgress).
    std::function<void(int)> updateProgress;
    // Switches the library panel to its last page ("匹配结果").
    std::function<void()> showLibraryResultsPage;
    // The selected record of the record list (DataSourcePanel::getCurrentIndex); 0 when unset.
    std::function<int()> currentRecordIndex;
    // The Raman-shift x and the dark-subtracted y of the record at the index; false when there is none.
    std::function<bool(int index, QVector<double> *x, QVector<double> *y)> rawSample;
    // The processing panel: automatic processing and baseline removal both ticked
    // (the displayed spectra are then free of baseline), and the smoothing lambda and order texts.
    std::function<bool()> displayedBaselineFree;
    std::function<QString()> smoothLambdaText;
    std::function<QString()> smoothOrderText;
    // The device panel's laser power level and integration time in microseconds.
    std::function<quint16()> laserPowerLevel;
    std::function<quint64()> integrationTimeUs;
    // A passing note over the main window (Toast::showTip).
    std::function<void(const QString &text, int ms)> showToast;
    // MainWindow::detection.
    std::function<void()> detection;

    // The remote-control endpoint: role, link and the forwarded search.
    std::function<bool()> remoteIsClient;
    std::function<bool()> remoteIsServer;
    std::function<bool()> remoteIsConnected;
    std::function<bool(unsigned algorithm, unsigned threshold, unsigned maxResults, unsigned tolerance,
                       unsigned mixtureCount)>
        detectionSpectrum;

    // The process-wide host every search panel uses.
    static void install(const SearchPanelHost &host);
    static const SearchPanelHost &current();
};
