#pragma once

#include "measurement/ColourFileWriter.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

class ColourResultPanel;

// What the follow-ups of a measured frame need of the panels around them: the controller's
// connection, the colour panel and its results, where the colour file goes and what its rows
// carry, the end of an ultra-fast run, and the quality bar. Every member has a default that stands
// for "page not present".
class MeasurementHubHost
{
public:
    virtual ~MeasurementHubHost();
    // The spectrum exactly as it arrived goes to a connected controller (none: nothing sent).
    virtual void answerController(const QVector<double> &wavelengths, const QVector<double> &dark,
                                  const QVector<double> &spectrum);
    // The colour panel a frame's colour is computed from and shown on (a panel that computes
    // nothing without one), and the results it holds (false: none).
    virtual ColourResultPanel &colourPanel();
    virtual bool colourResults(QVariantMap *results);
    // Where the colour file of the current result goes, and what its rows carry besides the
    // results in the given layout (0 a file of its own, 1 a row appended).
    virtual ColourFileState colourFileState();
    virtual ColourRowContext colourRowContext(int mode);
    // A colour file could not be written (counted with the spectrum files that failed).
    virtual void colourFileFailed() {}
    // The acquisition thread ended an ultra-fast run.
    virtual bool superSpeedFinished() const { return false; }
    // The grade the quality bar is to show.
    virtual void showQualityGrade(double grade) { Q_UNUSED(grade); }

    // The host used while none is given.
    static MeasurementHubHost *none();
};
