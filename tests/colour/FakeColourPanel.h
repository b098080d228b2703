/*
 * Stands in for a colour panel in tests: a setter appends a short tag to one shared list and then
 * stores its arguments. A test can therefore check both the order of the calls and the values that
 * arrived. A repeated call adds another tag but overwrites the earlier values.
 */
#pragma once

#include "colour/ColourResultPanel.h"

#include <QString>
#include <QStringList>

#include <array>

// A colour panel that records what it is given, in order.
struct FakeColourPanel : ColourResultPanel
{
    // Set to false to act as a panel with computing switched off.
    bool compute = true;
    QString recordName = "sample-1";
    QStringList calls;
    // These start at zero, so only the tags in calls tell a stored zero from a setter that never
    // ran.
    std::array<double, 3> xyz{}, xyY{}, lab{}, lchAb{}, luv{}, lchUv{}, rgb{};
    double cct = -1, dominant = -1, solar = -1, nir = -1;
    QString name;

    bool isComputeEnabled() const override { return compute; }
    void setXYZ(double a, double b, double c) override { calls << "XYZ"; xyz = {a, b, c}; }
    void setxyY(double a, double b, double c) override { calls << "xyY"; xyY = {a, b, c}; }
    void setLab(double a, double b, double c) override { calls << "Lab"; lab = {a, b, c}; }
    void setLCHab(double a, double b, double c) override { calls << "LCHab"; lchAb = {a, b, c}; }
    void setLuv(double a, double b, double c) override { calls << "Luv"; luv = {a, b, c}; }
    void setLCHuv(double a, double b, double c) override { calls << "LCHuv"; lchUv = {a, b, c}; }
    void setSRGB(double a, double b, double c) override { calls << "SRGB"; rgb = {a, b, c}; }
    void setCctAndDominantWavelength(double t, double w) override { calls << "CCT"; cct = t; dominant = w; }
    void setReflectance(double s, double n) override { calls << "Reflectance"; solar = s; nir = n; }
    void setSpectrumName(const QString &n) override { calls << "Name"; name = n; }
    QString currentRecordName() const override { return recordName; }
};
