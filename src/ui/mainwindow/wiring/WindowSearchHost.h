#pragma once

#include "ui/identification/SearchPanelHosts.h"

#include <QPointer>

class CollectControlsHost;
class CollectSettingWidget;
class DatabasePanel;
class DetectionCommand;
class DevicePanel;
class QTabWidget;
class QWidget;
class RecordPageHost;
class RemoteManager;
class RunningModeLibrary;

// The window and its pages as the search and training panels reach them: the library of the
// running mode, the record page, the processing and device panels, the library panel's tabs, the
// window's progress, notes and detection command, and the remote-control endpoint. The pages made
// after the host are handed over once they exist; until then, as for what has no page, the
// answers are the defaults: nothing there.
class WindowSearchHost : public LibraryRecordSource,
                         public SearchRecordsHost,
                         public SearchProcessingHost,
                         public SearchDeviceHost,
                         public SearchWindowHost,
                         public SearchRemoteHost
{
public:
    WindowSearchHost(const RunningModeLibrary &libraries, RecordPageHost &records, CollectControlsHost &progress,
                     DetectionCommand &commands, RemoteManager &remote, QWidget &toastParent);

    // The pages made after the host.
    void setDevicePanel(DevicePanel &panel);
    void setProcessingPage(CollectSettingWidget &page);
    // The library panel whose last tab ("匹配结果") the search brings up.
    void setLibraryPanel(DatabasePanel &panel);

    // Every neighbour of the search panel, answered by this one host.
    SearchPanelHosts hosts() { return {*this, *this, *this, *this, *this, *this}; }

    // From here on every answer is "nothing there": the window is going away, and a panel
    // must not make its plotter again.
    void detach();

    QList<QVariantMap> libraryRecords() const override;
    bool sample(QVector<double> *x, QVector<double> *y) const override;
    int currentRecordIndex() const override;
    bool rawSample(int index, QVector<double> *x, QVector<double> *y) const override;

    bool displayedBaselineFree() const override;
    QString smoothLambdaText() const override;
    QString smoothOrderText() const override;

    double qualityGrade() const override;
    quint16 laserPowerLevel() const override;
    quint64 integrationTimeUs() const override;

    SpectrumPlotter *plotter() const override;
    void updateProgress(int value) override;
    void showLibraryResultsPage() override;
    void showToast(const QString &text, int ms) override;
    void detection() override;

    // The client role: the search goes to the controlled instance.
    bool remoteIsClient() const override;
    bool remoteIsServer() const override;
    bool remoteIsConnected() const override;
    bool detectionSpectrum(unsigned algorithm, unsigned threshold, unsigned maxResults, unsigned tolerance,
                           unsigned mixtureCount) override;

private:
    // All null once detached.
    const RunningModeLibrary *libraries;
    RecordPageHost *records;
    CollectControlsHost *progress;
    DetectionCommand *commands;
    QPointer<QWidget> toastParent;
    QPointer<DevicePanel> device;
    QPointer<CollectSettingWidget> processing;
    QPointer<DatabasePanel> libraryPanel;
    RemoteManager &link;
};
