/*
 * Shows the radiant and luminous flux of a spectrum under a TCP server panel. The constructor
 * builds the widgets once; each calculateFlux call then integrates a spectrum and rewrites both
 * value labels, with numbers on success and dashes on failure. The labels must exist before the
 * first calculation, which the constructor ensures.
 */
#include "RadiationCoef.h"

#include "RadiantFlux.h"
#include "TcpServerRadia.h"

#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

RadiationCoef::RadiationCoef(QWidget *parent)
    : QWidget(parent)
{
    createUi();
}

void RadiationCoef::createUi()
{
    auto *column = new QVBoxLayout(this);
    // The parent given here and to the group box makes this widget their owner, so no destructor
    // has to delete them.
    tcpServer = new TcpServerRadia(this);
    column->addWidget(tcpServer);

    group = new QGroupBox(tr("通量计算"), this);
    auto *groupColumn = new QVBoxLayout(group);
    auto *radiantRow = new QHBoxLayout();
    radiantRow->addWidget(new QLabel(tr("辐射通量: ") + " (Φ) [W] :", group));
    radiantFluxLabel = new QLabel("0", group);
    radiantRow->addWidget(radiantFluxLabel);
    groupColumn->addLayout(radiantRow);
    auto *luminousRow = new QHBoxLayout();
    luminousRow->addWidget(new QLabel(tr("光通量: ") + " (Φv) [lm] :", group));
    luminousFluxLabel = new QLabel("0", group);
    luminousRow->addWidget(luminousFluxLabel);
    groupColumn->addLayout(luminousRow);
    groupColumn->addStretch();

    column->addWidget(group);
    column->addStretch();
}

bool RadiationCoef::calculateFlux(QVector<double> wavelengths, QVector<double> values)
{
    RadiantFlux flux;
    // assign reuses the capacity of the member buffers, so a spectrum no longer than an earlier
    // one needs no new block.
    wavelengthBuffer.assign(wavelengths.constBegin(), wavelengths.constEnd());
    valueBuffer.assign(values.constBegin(), values.constEnd());
    try {
        flux = computeRadiantFlux(wavelengthBuffer, valueBuffer);
    } catch (const std::invalid_argument &e) {
        qWarning() << "Flux not computed:" << e.what();
        // Both labels are replaced together, so the flux of an earlier spectrum does not stay on
        // display beside a failed one.
        radiantFluxLabel->setText("-");
        luminousFluxLabel->setText("-");
        return false;
    }
    if (!std::isfinite(flux.radiant) || !std::isfinite(flux.luminous)) {
        qWarning() << "Flux not computed: the spectrum holds values that are not finite numbers.";
        radiantFluxLabel->setText("-");
        luminousFluxLabel->setText("-");
        return false;
    }
    // Six significant digits, with an exponent for large values: 1234567 is shown as 1.23457e+06.
    radiantFluxLabel->setText(QString::number(flux.radiant, 'g', 6));
    luminousFluxLabel->setText(QString::number(flux.luminous, 'g', 6));
    return true;
}
