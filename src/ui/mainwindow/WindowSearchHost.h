#pragma once

#include "ui/identification/SearchPanelHosts.h"

class RemoteManager;
class MainWindow;

// The window and its pages as the search and training panels reach them. What has no
// page yet keeps the defaults: nothing there.
class WindowSearchHost : public LibraryRecordSource,
                         public SearchRecordsHost,
                         public SearchProcessingHost,
                         public SearchDeviceHost,
                         public SearchWindowHost,
                         public SearchRemoteHost
{
public:
    WindowSearchHost(MainWindow *window, RemoteManager &remote);

    // Every neighbour of the search panel, answered by this one host.
    SearchPanelHosts hosts() { return {*this, *this, *this, *this, *this, *this}; }

    // From here on every answer is "nothing there": the window is going away, and a panel
    // must not make its plotter again.
    void detach() { window = nullptr; }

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
    MainWindow *window;
    RemoteManager &link;
};
