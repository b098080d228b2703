#pragma once

#include "colour/ColourResultPanel.h"
#include "colour/ColourSelection.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>

class CIEdiagram;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QScrollArea;

// What the colour panel needs of the workbench around it: the record the operator is looking at.
// The window implements it; the default knows no record.
class ColourPanelHost
{
public:
    virtual ~ColourPanelHost() = default;
    // The text of the record page's current item; empty when there is none.
    virtual QString currentRecordName() const { return QString(); }
};

// The colour measurement panel "颜色测量": observer and illuminant choosers, the "计算" gate of
// every colour evaluation, and the quantities of the spectrum evaluated last with its point in
// the chromaticity diagram. The window makes one, owns it and hands it as the colour result's
// panel to whoever evaluates a colour. The observer and illuminant tables, the reference white
// and the diagram's locus always follow the two choosers.
class colorWidget : public QWidget, public ColourResultPanel
{
    Q_DECLARE_TR_FUNCTIONS(colorWidget)

public:
    // host must outlive the panel; without one the panel knows no current record.
    explicit colorWidget(const ColourPanelHost &host = noHost(), QWidget *parent = nullptr);
    ~colorWidget() override;

    // ---- what the colour result reaches --------------------------------------------------
    bool isComputeEnabled() const override { return selection.computeEnabled; }
    bool isSaveEnabled() const { return selection.saveEnabled; }
    // Each setter replaces its map entry first (when it has one), then its labels: triples with
    // four decimals, temperature and wavelength with one, reflectances with two.
    void setXYZ(double X, double Y, double Z) override;
    void setxyY(double x, double y, double Y) override; // also marks (x, y) in the diagram
    void setLab(double L, double a, double b) override;
    void setLCHab(double L, double C, double h) override;
    void setLuv(double L, double u, double v) override;
    void setLCHuv(double L, double C, double h) override;
    void setSRGB(double R, double G, double B) override;
    void setCctAndDominantWavelength(double cct, double dominantWavelength) override;
    void setReflectance(double solar, double nir) override;
    void setSpectrumName(const QString &name) override;
    // The record page's current item text, as the host tells it.
    QString currentRecordName() const override;

    // A copy of the selections and colour triples, keys in column order ("1:测量标准：" …
    // "9:sRGB"), each value a list; the colour result file is written from it.
    QMap<QString, QVariant> resultMapCopy() const { return selection.resultMap(); }

    // ---- the choosers ----------------------------------------------------------------------
    // Loads the chosen observer's colour-matching table and locus, then the reference white.
    void onObserverChanged();
    // Loads the chosen illuminant's table, then the reference white.
    void onIlluminantChanged();
    // The reference white of the chosen illuminant for the chosen observer (2° for "CIE 1931",
    // 10° for "CIE 1964"; nothing for another text).
    void applyWhitePoint();

    // Shown the first time: the panel's controls are made then (see ensureControls).
    void setVisible(bool visible) override;

    // The seven groups of three value labels, in the order the panel shows them.
    enum TripleGroup { GroupXYZ, GroupxyY, GroupLab, GroupLuv, GroupLCHab, GroupLCHuv, GroupSRGB, TripleGroups };

private:
    friend struct colorWidgetProbe;
    // Widgets (tests read them through colorWidgetProbe).
    QScrollArea *scrollArea = nullptr;
    QLabel *nameLabel = nullptr;
    QCheckBox *saveBox = nullptr;
    QCheckBox *computeBox = nullptr;
    QComboBox *observerCombo = nullptr;
    QComboBox *illuminantCombo = nullptr;
    // The labels of each group, three to a group.
    std::array<std::array<QLabel *, 3>, TripleGroups> tripleLabels{};
    QLabel *cctLabel = nullptr;
    QLabel *dominantWavelengthLabel = nullptr;
    QLabel *solarLabel = nullptr;
    QLabel *nirLabel = nullptr;
    CIEdiagram *diagram = nullptr;

private:
    static const ColourPanelHost &noHost();
    // The panel's controls, made on its first showing or first use (a result shown, a chooser
    // read): a tab the operator has not opened costs the window's start nothing but its frame.
    // The selection starts on the choosers' first entries either way.
    void ensureControls() const;
    void createUi();
    void createControls();
    QGroupBox *createSelectionGroup(QWidget *parent);
    // The choosers' texts into the selection.
    void readChoices();
    void showTriple(TripleGroup group, const char *key, double a, double b, double c);

    const ColourPanelHost &host;
    ColourSelection selection;
};
