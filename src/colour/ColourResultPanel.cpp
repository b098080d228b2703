/*
 * Supplies setters that discard their values, so a panel class overrides just those it displays,
 * and one shared instance that stands for no panel.
 */
#include "colour/ColourResultPanel.h"

ColourResultPanel::~ColourResultPanel() = default;

void ColourResultPanel::setXYZ(double, double, double) {}
void ColourResultPanel::setxyY(double, double, double) {}
void ColourResultPanel::setLab(double, double, double) {}
void ColourResultPanel::setLCHab(double, double, double) {}
void ColourResultPanel::setLuv(double, double, double) {}
void ColourResultPanel::setLCHuv(double, double, double) {}
void ColourResultPanel::setSRGB(double, double, double) {}
void ColourResultPanel::setCctAndDominantWavelength(double, double) {}
void ColourResultPanel::setReflectance(double, double) {}
void ColourResultPanel::setSpectrumName(const QString &) {}

ColourResultPanel &ColourResultPanel::none()
{
    // Built on the first call and kept until the program ends, so the returned reference can be
    // stored.
    static ColourResultPanel absent;
    return absent;
}
