#pragma once

#include <QString>

// What the colour computation needs of the colour panel: the "计算" gate, the
// ten result setters and the name of the record being shown. The colour panel
// implements it and binds itself; with none bound the colour result neither
// computes nor shows, as with "计算" unticked.
class ColourResultPanel
{
public:
    virtual ~ColourResultPanel();

    virtual bool isComputeEnabled() const = 0;
    virtual void setXYZ(double X, double Y, double Z) = 0;
    virtual void setxyY(double x, double y, double Y) = 0;
    virtual void setLab(double L, double a, double b) = 0;
    virtual void setLCHab(double L, double C, double h) = 0;
    virtual void setLuv(double L, double u, double v) = 0;
    virtual void setLCHuv(double L, double C, double h) = 0;
    virtual void setSRGB(double R, double G, double B) = 0;
    virtual void setCctAndDominantWavelength(double cct, double dominantWavelength) = 0;
    virtual void setReflectance(double solar, double nir) = 0;
    virtual void setSpectrumName(const QString &name) = 0;
    // The text of the record panel's current item.
    virtual QString currentRecordName() const = 0;

    // nullptr unbinds.
    static void bind(ColourResultPanel *panel);
    static ColourResultPanel *bound();
};
