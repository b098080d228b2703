// What follows a measured frame: the follow-up of the run it belongs to (files and next step), the
// hand-over of its quantity to colour and radiometry, and the record of a spectrum stored without
// processing.

#include "measurement/MeasurementPipeline.h"

#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

#include <algorithm>

// Completes a frame once it has been measured. followUp works on the result the pipeline holds,
// runs the follow-up steps only for a measured one and announces the outcome either way.
// handOverOf and unprocessedAcquisition work from their arguments alone: one decides what colour
// and radiometry receive, the other builds a measured result from a raw spectrum.
void MeasurementPipeline::setFollowUpHosts(FollowUpHost &pages, SpectrumFileHost &files)
{
    follow.setHosts(pages, files);
}

const MeasurementResult &MeasurementPipeline::followUp(const FollowUpRequest &request)
{
    // Without a measured frame the outcome is reset, so nothing from an earlier follow-up stays in
    // the result.
    if (result.status != MeasurementResult::Measured) {
        result.followUp = MeasurementResult::FollowUp::None;
        result.followUpDetail = FollowUpDetail();
    } else {
        result.followUp = follow.run(request, result.arrays, result.record, &result.followUpDetail);
    }
    Q_EMIT followedUp(result);
    return result;
}

QuantityHandOver FrameArrays::handOverOf(int mode, const QVector<double> &wavelengths, const QVector<double> &quantity)
{
    QuantityHandOver to;
    // The empty check must come before the range is dereferenced below.
    if (mode == RUNNING_MODE_RAMAN || mode == RUNNING_MODE_SPECTROMETER || quantity.isEmpty())
        return to;
    const auto range = std::minmax_element(quantity.constBegin(), quantity.constEnd());
    // A flat quantity gives colour nothing: {2, 2, 2} yields false, {2, 3, 2} yields true.
    to.colour = *range.first != *range.second;
    if (mode == RUNNING_MODE_RADIOMETRY && quantity.size() == wavelengths.size()) {
        to.radiometry = true;
        // A separate search is needed because minmax_element finds the last of equal maxima and
        // max_element the first: {1, 5, 5} gives index 1, not 2. Equal sizes keep that index valid
        // in wavelengths.
        const int top = int(std::max_element(quantity.constBegin(), quantity.constEnd()) - quantity.constBegin());
        to.peakWavelength = wavelengths[top];
    }
    return to;
}

MeasurementResult FrameArrays::unprocessedAcquisition(const UnprocessedFrame &frame)
{
    const QVector<double> &x = frame.x;
    const QVector<double> &spectrum = frame.spectrum;
    const QVector<double> zeros(spectrum.size(), 0.0);
    // Wavelength to wavenumber: 500 nm becomes 1e7 / 500 = 20000 per cm.
    QVector<double> reciprocal(x.size());
    for (int i = 0; i < x.size(); ++i)
        reciprocal[i] = 1e7 / x[i];
    const QString now = frame.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    MeasurementResult out;
    out.status = MeasurementResult::Measured;
    SpectrumRecord &record = out.record;
    record[RecordKey::Name] = QCoreApplication::translate("DevicePanel", "采集图谱");
    record["color"] = QString();
    record[RecordKey::DataLength] = QString::number(spectrum.size());
    record[RecordKey::AverageNumber] = QString::number(frame.softAverage);
    record[RecordKey::LaserLength] = QString::number(0.0, 'g', 6);
    record[RecordKey::LaserLevel] = QString::number(frame.laserLevel);
    record[RecordKey::IntgrTime] = QString::number(frame.integrationValue);
    record[RecordKey::OrgLength] = QString::number(spectrum.size());
    record[RecordKey::PreLength] = QString::number(spectrum.size());
    record[RecordKey::ModifyDate] = now;
    record[RecordKey::CreateDate] = now;
    record[RecordKey::IndexX] = frame.scanIndexX;
    record[RecordKey::IndexY] = frame.scanIndexY;
    // The values are matched by position, so their order must follow the members of
    // SpectrumArraySet.
    out.arrays = SpectrumArraySet{x, x, reciprocal, reciprocal, zeros, spectrum, spectrum, x, x, zeros, spectrum, spectrum};
    return out;
}
