#pragma once

#include "measurement/MeasurementHubHost.h"
#include "acquisition/SuperSpeedReceiver.h"

#include <QVariantMap>
#include <QVector>

#include <limits>

class MeasurementPipeline;
class RadiometryResultHook;
struct MeasurementResult;

// What follows a measured frame below the widgets: the answer to a connected controller, the
// colour of the mode quantity and its file, the radiometry result, the quality grade of the bar
// and the end of an ultra-fast run. The panel around it only shows what the host is handed.
class MeasurementHub
{
public:
    MeasurementHub(MeasurementPipeline &pipeline, MeasurementHubHost &host);
    // The pages the follow-ups reach, attached once they exist (not owned; null: none present).
    void setHost(MeasurementHubHost *host);

    // The radiometric result hook (none: a hook that does nothing) and the period page that
    // writes an ultra-fast run's file once its end is processed (none: skipped). Not owned.
    void setRadiometryHook(RadiometryResultHook *hook) { radiometry = hook; }
    RadiometryResultHook *radiometryHook() const { return radiometry; }
    void setPeriodPage(SuperSpeedReceiverRef page) { periodPage = page; }
    SuperSpeedReceiverRef attachedPeriodPage() const { return periodPage; }

    // The controller gets the spectrum exactly as it arrived, before any filter.
    void answerController(const QVector<double> &wavelengths, const QVector<double> &dark,
                          const QVector<double> &spectrum);
    // The quantity a mode other than Raman measured: its colour evaluated, shown and written, and
    // the radiometry result handed on, as the pipeline's hand-over rule says.
    void followQuantity(int mode, const QVector<double> &wavelengths, const QVector<double> &quantity);
    // The end of an ultra-fast run: the period page writes its file (the thread clears the flag
    // when the next run starts).
    void finishSuperSpeedRun();

    // Chooses the colour file of the current result and writes it.
    void saveColourFile();
    // Writes the colour panel's result map: mode 1 appended row, any other mode a file per result;
    // the same writer for a given map. False (counted as a failed file) when not written.
    bool writeColourFile(int mode, const QString &path);
    bool writeColourFile(int mode, const QString &path, const QVariantMap &results);

    // The quality check's grade published after a check.
    void publishQualityGrade();
    // A clipped frame, or one measured against a reference that gives no ratio, on the quality
    // bar (grade 0), and its end.
    void showClippingGrade(const MeasurementResult &result);
    // The grade shown: the check's, or 0 while the newest frame is clipped; NaN before any.
    double qualityGrade() const { return lastQualityGrade; }

private:
    MeasurementPipeline &pipeline;
    MeasurementHubHost *host;
    RadiometryResultHook *radiometry = nullptr;
    SuperSpeedReceiverRef periodPage;
    // The grade shown, and the grade the quality check gave last.
    double lastQualityGrade = std::numeric_limits<double>::quiet_NaN();
    double checkedQualityGrade = std::numeric_limits<double>::quiet_NaN();
    // The last frame was measured against a reference that gives no ratio.
    bool lastFrameRefused = false;
};
