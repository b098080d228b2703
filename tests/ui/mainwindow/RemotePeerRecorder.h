#pragma once

#include "remote/RemoteManager.h"

#include <QStringList>

#include <functional>

// Writes down what the simulated remote peer was sent, in order, as "Class::method(arguments)", so
// a test compares a whole sequence at once.
class RemotePeerRecorder : public RemoteLinkProbe
{
public:
    QStringList calls;

    void runModeForwarded(int mode) override
    {
        calls << QString("RemoteManager::setRunMode(%1)").arg(mode);
        if (onRunModeForwarded)
            onRunModeForwarded(mode);
    }
    void collectForwarded() override { calls << "RemoteManager::collectSpectrum()"; }
    void continueCollectForwarded() override { calls << "RemoteManager::continueCollectSpectrum()"; }
    void stopContinueCollectForwarded() override { calls << "RemoteManager::stopContinueCollectSpectrum()"; }
    void backgroundForwarded(const QVector<double> &spectrum) override
    {
        calls << QString("RemoteManager::setBackgroundSpectrum(%1)").arg(spectrum.size());
    }
    void darkSaveReplied(int code, const QString &text) override
    {
        calls << QString("TcpServer::replySaveDarkSpectrum(%1,%2)").arg(code).arg(text);
    }
    void lightSaveReplied(int code, const QString &text) override
    {
        calls << QString("TcpServer::replySaveLightSpectrum(%1,%2)").arg(code).arg(text);
    }
    void spectrumForwarded(const QVector<double> &wavelengths, const QVector<double> &dark,
                           const QVector<double> &spectrum) override
    {
        calls << QString("RemoteManager::onSingleCollectFinish(%1,%2,%3)")
                     .arg(wavelengths.size())
                     .arg(dark.size())
                     .arg(spectrum.size());
    }

    // Called with each forwarded mode after it was written down (a test reads the window then).
    std::function<void(int)> onRunModeForwarded;
};
