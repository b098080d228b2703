/*
 * Builds the flux panel and fills its two value labels from a spectrum. calculateFlux lets the
 * meter work out both fluxes and writes them as text, and luminousFluxText reads that text back,
 * so its callers get the rounded figure, or "0" before the first spectrum. The server controls sit
 * in the same column and are only handed out through server().
 */
#include "ui/colour/RadiationCoef.h"

#include "ui/colour/TcpServerRadia.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

RadiationCoef::RadiationCoef(QWidget *parent)
    : QWidget(parent)
{
    createUi();
}

void RadiationCoef::createUi()
{
    auto *column = new QVBoxLayout(this);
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

    group->setObjectName(QStringLiteral("fluxGroup"));
    radiantFluxLabel->setObjectName(QStringLiteral("radiantFluxLabel"));
    luminousFluxLabel->setObjectName(QStringLiteral("luminousFluxLabel"));
    column->addWidget(group);
    column->addStretch();
}

QString RadiationCoef::luminousFluxText() const
{
    return luminousFluxLabel->text();
}

bool RadiationCoef::calculateFlux(QVector<double> wavelengths, QVector<double> values)
{
    RadiantFlux flux;
    // Both labels are overwritten on failure too, so figures of an earlier spectrum never remain
    // beside a failed one. On success a value such as 1234567 appears as 1.23457e+06.
    if (!meter.measure(wavelengths, values, &flux)) {
        radiantFluxLabel->setText("-");
        luminousFluxLabel->setText("-");
        return false;
    }
    radiantFluxLabel->setText(QString::number(flux.radiant, 'g', 6));
    luminousFluxLabel->setText(QString::number(flux.luminous, 'g', 6));
    return true;
}
