#pragma once

class QString;

// The window's actions the device panel switches, named by the text the panel knows them by
// ("复位", "串口光谱仪扫描", ...); a text the window has no action for is left alone.
class PanelActionSwitches
{
public:
    virtual ~PanelActionSwitches() = default;
    virtual void setPanelActionEnabled(const QString &text, bool on) = 0;
    virtual void setPanelActionVisible(const QString &text, bool on) = 0;
    // The serial-spectrometer scan action's caption.
    virtual void setSerialScanActionText(const QString &text) = 0;
};
