#pragma once

// What the normalisation step reads from the automatic-processing settings
// panel at the moment it runs: the master switch, the normalisation box and the
// two values its number fields show. The panel implements this and the main
// window registers it; with none registered the master switch counts as off.
class NormalizationPanel
{
public:
    virtual ~NormalizationPanel();

    // The master box "数据处理[采集数据后自动数据处理]".
    virtual bool isAutoProcessingChecked() const = 0;
    // The box "5 - 光谱归一化".
    virtual bool isNormalizationChecked() const = 0;
    // The peak position ("拉曼峰位:") and half-window ("左右冗余:") as shown.
    virtual double normalizationPeak() const = 0;
    virtual double normalizationWidth() const = 0;

    // nullptr unregisters.
    static void registerPanel(NormalizationPanel *panel);
    static NormalizationPanel *registeredPanel();
};
