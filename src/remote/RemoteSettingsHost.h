#pragma once

#include <QString>

// The automatic-processing settings a controller sends (one request sets all of them).
struct RemotePrehandling
{
    bool interpEnable = false;
    int interpBegin = 0;
    int interpEnd = 0;
    bool baselineEnable = false;
    int baselineLamda = 0;
    double baselineOrder = 0.0;
    bool smoothEnable = false;
    int smoothLamda = 0;
    double smoothOrder = 0.0;
};

// Where each setting the client role keeps in step with the controlled instance is read on this
// workbench, as the controls show it: the spin boxes' and fields' texts are read as integers by the
// remote manager (0 when a text holds none).
struct RemoteSettingSources
{
    quint64 integrationTimeUs = 0;
    bool laserAutoOn = true;
    bool laserOpenOn = false;
    int laserPower = 0;
    QString softwareAverageText;
    QString hardwareAverageText;
    QString boxcarText;
    // The processing panel's master switch "数据处理[采集数据后自动数据处理]" and its groups.
    bool autoProcessing = false;
    bool interpGroupOn = false;
    QString interpBeginText;
    QString interpEndText;
    bool baselineGroupOn = false;
    QString baselineLambdaText;
    double baselineOrder = 0.0;
    bool smoothGroupOn = false;
    QString smoothLambdaText;
    double smoothOrder = 0.0;
};

// The acquisition and automatic-processing settings as the controls of the device panel and the
// processing panel show them. Every member has a default that stands for "panels absent": nothing
// changes, the sources read as their start values.
class RemoteSettingsHost
{
public:
    virtual ~RemoteSettingsHost();

    // The automatic-processing panel takes a controller's settings.
    virtual void applyPrehandling(const RemotePrehandling &settings) { Q_UNUSED(settings); }
    // Client role: the settings to keep in step, read now.
    virtual RemoteSettingSources settingSources() const { return {}; }

    // The host of absent panels.
    static RemoteSettingsHost *none();
};
