#pragma once

#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>

class AutoIntegrationHost;

// Searches, device after device of SpectrometerManager, the integration time at
// which the highest count of a spectrum crosses targetIntensity, shows every
// trial through spectrmData and hands each time found to the host, in the
// thread that owns this object.
class AutoIntegrationThread : public QThread
{
    Q_OBJECT
public:
    // The host outlives the thread.
    explicit AutoIntegrationThread(AutoIntegrationHost &host, QObject *parent = nullptr);
    // Asks the search to stop and waits for it while the calling thread's
    // events run, so a blocking hand-over into that thread still completes.
    ~AutoIntegrationThread() override;

    // Written by the dialog; the search ends at the next trial and skips the rest.
    std::atomic<bool> stopRequested { false };
    std::atomic<double> targetIntensity { 30000.0 };

    // The tips and their display time.
    static QString doneText(const QString &key);
    static QString failedText(const QString &key);
    static constexpr int TipMs = 1500;
    // The pause after each change of the integration time, before the read.
    static constexpr int SettleMs = 100;

Q_SIGNALS:
    void spectrmData(QString key, uint integrationUs, QVector<double> wavelengths, QVector<double> spectrum);

protected:
    void run() override;

private:
    void searchDevice(const QString &key);
    void settle() const;

    AutoIntegrationHost &host;
};
