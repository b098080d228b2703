#pragma once

#include "measurement/AcquisitionFollowUp.h"
#include "measurement/MeasurementHubHost.h"
#include "measurement/SpectrumFileWriter.h"

class DevicePanel;

// The window's pages and the panel's file hooks as the follow-up of a measured frame, the
// spectrum files and the measurement hub need them: read through the panel's measurement host and
// its installed hooks (absent ones stand for pages not present), failures told once per run and
// counted.
class PanelFollowUpHost : public FollowUpHost, public SpectrumFileHost, public MeasurementHubHost
{
public:
    explicit PanelFollowUpHost(DevicePanel &panel);

    // FollowUpHost
    QString periodSavePath() const override;
    int periodRunCounter() const override;
    bool sequenceAccumulates(int state) const override;
    void sampleSequenceSpectrum(int state) override;
    bool sequenceFirstSample(int state) const override;
    FollowUpScanPoint scanPoint() const override;
    QVariant nextPlotColor() override;
    void addScanPointRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record, bool first) override;

    // SpectrumFileHost
    int collectState() const override;
    QString periodCounterText() const override;
    QList<FollowUpFileText::TimedSeries> timeSeries(int collectState) const override;
    QString continuousOutputFolder(const QString &path) override;
    void badFileName() override;
    void fileFailed(const QString &why) override;
    void fileWritten() override;
    void unmeasuredWritten(int values) override;

    // MeasurementHubHost
    void answerController(const QVector<double> &wavelengths, const QVector<double> &dark,
                          const QVector<double> &spectrum) override;
    ColourResultPanel &colourPanel() override;
    bool colourResults(QVariantMap *results) override;
    ColourFileState colourFileState() override;
    ColourRowContext colourRowContext(int mode) override;
    void colourFileFailed() override;
    bool superSpeedFinished() const override;
    void showQualityGrade(double grade) override;

private:
    DevicePanel &panel;
};
