#include "measurement/MeasurementHub.h"

#include "colour/ColorResult.h"
#include "colour/ColourResultPanel.h"
#include "measurement/FrameColour.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/RadiometryResultHook.h"
#include "measurement/SignalQualityGate.h"

#include <cmath>

RadiometryResultHook::~RadiometryResultHook() = default;

double RadiometryResultHook::flux(const QVector<double> &, const QVector<double> &)
{
    return 0.0;
}

void RadiometryResultHook::sendResult(double, double) {}

RadiometryResultHook *RadiometryResultHook::none()
{
    static RadiometryResultHook hook;
    return &hook;
}

MeasurementHubHost::~MeasurementHubHost() = default;

void MeasurementHubHost::answerController(const QVector<double> &, const QVector<double> &, const QVector<double> &) {}

ColourResultPanel &MeasurementHubHost::colourPanel()
{
    return ColourResultPanel::none();
}

bool MeasurementHubHost::colourResults(QVariantMap *)
{
    return false;
}

ColourFileState MeasurementHubHost::colourFileState()
{
    return ColourFileState();
}

ColourRowContext MeasurementHubHost::colourRowContext(int)
{
    return ColourRowContext();
}

MeasurementHubHost *MeasurementHubHost::none()
{
    static MeasurementHubHost host;
    return &host;
}

void MeasurementHub::setHost(MeasurementHubHost *next)
{
    host = next ? next : MeasurementHubHost::none();
}

MeasurementHub::MeasurementHub(MeasurementPipeline &pipeline, MeasurementHubHost &host)
    : pipeline(pipeline)
    , host(&host)
{
}

void MeasurementHub::answerController(const QVector<double> &wavelengths, const QVector<double> &dark,
                                      const QVector<double> &spectrum)
{
    host->answerController(wavelengths, dark, spectrum);
}

void MeasurementHub::followQuantity(int mode, const QVector<double> &wavelengths, const QVector<double> &quantity)
{
    const QuantityHandOver to = FrameArrays::handOverOf(mode, wavelengths, quantity);
    if (to.colour) {
        ColourResultPanel &panel = host->colourPanel();
        ColorResult colour;
        evaluateFrameColour(mode, wavelengths, quantity, panel, colour);
        colour.show(panel);
        // The colour panel already holds the result; the file is chosen by the collection state.
        saveColourFile();
    }
    if (to.radiometry) {
        RadiometryResultHook *hook = radiometry ? radiometry : RadiometryResultHook::none();
        hook->sendResult(to.peakWavelength, hook->flux(quantity, wavelengths));
    }
}

void MeasurementHub::finishSuperSpeedRun()
{
    if (host->superSpeedFinished() && periodPage)
        periodPage.saveHightCollectData();
}

void MeasurementHub::saveColourFile()
{
    const ColourFilePlace place = ColourFileWriter::place(host->colourFileState());
    if (!place.path.isEmpty())
        writeColourFile(place.mode, place.path);
}

bool MeasurementHub::writeColourFile(int mode, const QString &path)
{
    QVariantMap results;
    if (!host->colourResults(&results))
        return false;
    return writeColourFile(mode, path, results);
}

bool MeasurementHub::writeColourFile(int mode, const QString &path, const QVariantMap &results)
{
    const bool written = ColourFileWriter::write(mode, path, results, host->colourRowContext(mode));
    if (!written)
        host->colourFileFailed();
    return written;
}

void MeasurementHub::publishQualityGrade()
{
    // A saturated spectrum is dropped and acquired again; its grade 0 is still what the
    // operator must see.
    checkedQualityGrade = pipeline.qualityGate().lastGrade;
    lastQualityGrade = checkedQualityGrade;
    host->showQualityGrade(lastQualityGrade);
}

void MeasurementHub::showClippingGrade(const MeasurementResult &result)
{
    // A frame clipped at full scale is graded 0 on the bar in every mode. The first clean frame
    // after it gives the bar back the check's grade (this frame's, where a check grades) or, in
    // a mode no check grades, the full bar it starts with: a 0 that nothing replaced would stay
    // on the bar and on every later search result.
    // The bar is told of changes only: the Raman check grades a clipped frame 0 itself.
    // A frame measured against a reference that gives no ratio is worth nothing either.
    const bool refused = !result.referenceRefused.isEmpty();
    const bool refusalEnded = lastFrameRefused && !refused;
    lastFrameRefused = refused;
    if (!result.clippedPixels.isEmpty() || refused) {
        if (lastQualityGrade != 0.0) {
            lastQualityGrade = 0.0;
            host->showQualityGrade(lastQualityGrade);
        }
    } else if ((result.clippingEnded || refusalEnded) && lastQualityGrade == 0.0) {
        lastQualityGrade = checkedQualityGrade;
        constexpr double FullGrade = 10.0; // the top of the grade scale, where the bar starts
        host->showQualityGrade(std::isnan(checkedQualityGrade) ? FullGrade : checkedQualityGrade);
    }
}
