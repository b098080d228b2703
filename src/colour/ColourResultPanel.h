#pragma once

#include <QString>

// What the colour computation needs of the colour panel: the "计算" gate, the ten result setters
// and the name of the record being shown. The colour panel implements it, and whoever evaluates
// a colour is handed it by reference. The default stands for no panel: "计算" unticked, so the
// colour result neither computes nor shows.
class ColourResultPanel
{
public:
    virtual ~ColourResultPanel();

    virtual bool isComputeEnabled() const { return false; }
    virtual void setXYZ(double X, double Y, double Z);
    virtual void setxyY(double x, double y, double Y);
    virtual void setLab(double L, double a, double b);
    virtual void setLCHab(double L, double C, double h);
    virtual void setLuv(double L, double u, double v);
    virtual void setLCHuv(double L, double C, double h);
    virtual void setSRGB(double R, double G, double B);
    virtual void setCctAndDominantWavelength(double cct, double dominantWavelength);
    virtual void setReflectance(double solar, double nir);
    virtual void setSpectrumName(const QString &name);
    // The text of the record panel's current item.
    virtual QString currentRecordName() const { return QString(); }

    // The panel that is not there.
    static ColourResultPanel &none();
};
