#pragma once

#include <QVector>

class FrameViewHost;
class MeasurementHub;
class MeasurementPipeline;
struct MeasurementResult;

// The way of every finished spectrum below the widgets: the device session's answer goes to a
// connected controller, is checked, filtered and measured in the running mode (or as Raman), its
// record becomes the record store's live record, the acquisition's follow-up is dispatched, and
// the hub takes the mode quantity and the end of an ultra-fast run. The device panel only shows
// what the view host is told and reads its controls into the frame and its settings.
class FrameConductor
{
public:
    FrameConductor(MeasurementPipeline &pipeline, MeasurementHub &hub, FrameViewHost &view);

    // Every finished spectrum, from the acquisition thread or a remote instance.
    void takeFrame(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum, int code);

    // ---- the steps, also on their own ----
    // A spectrum outside Raman mode measured, stored and followed up; answers the mode quantity
    // (before the automatic chain), empty when nothing was measured.
    QVector<double> conductSpectrum(const QVector<double> &wavelengths, const QVector<double> &dark,
                                    const QVector<double> &spectrum, int code);
    // A spectrum in Raman mode measured, stored and followed up (or recollected).
    void conductRaman(const QVector<double> &wavelengths, const QVector<double> &dark,
                      const QVector<double> &spectrum, int code);
    // The follow-up of the last measured frame, its six cases started through the view host.
    void followUp(int code, bool raman);
    // Takes the settings of the next frame from the view host.
    void refreshSettings();

private:
    // The measured frame's arrays and record become the store's live record.
    void handOver(const MeasurementResult &result);
    // The frame ended: the panel free and the window's acquisition finished.
    void finishFrame();

    MeasurementPipeline &pipeline;
    MeasurementHub &hub;
    FrameViewHost &view;
    // Set while takeFrame passes a frame on: the settings were taken at its entry.
    bool insideFrame = false;
};
