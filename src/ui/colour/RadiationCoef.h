#pragma once

#include "colour/radiometry/RadiantFluxMeter.h"

#include <QCoreApplication>
#include <QVector>
#include <QWidget>

class QGroupBox;
class QLabel;
class TcpServerRadia;

// The flux panel of radiometric measurement: the result server's controls on top, then the
// radiant flux Φ [W] and the luminous flux Φv [lm] of the latest radiometric spectrum.
class RadiationCoef : public QWidget
{
    Q_DECLARE_TR_FUNCTIONS(RadiationCoef)

public:
    explicit RadiationCoef(QWidget *parent = nullptr);

    // Computes the flux of the spectrum (wavelengths in nm, strictly ascending, and the processed
    // values) and shows both with six significant digits. A spectrum that cannot be splined, or
    // whose flux is not a finite number, shows "-" in both labels and returns false.
    bool calculateFlux(QVector<double> wavelengths, QVector<double> values);

    TcpServerRadia *server() const { return tcpServer; }
    // The luminous flux as its label shows it ("-" after a spectrum that gave none).
    QString luminousFluxText() const;

private:
    QGroupBox *group = nullptr;
    QLabel *radiantFluxLabel = nullptr;
    QLabel *luminousFluxLabel = nullptr;

    void createUi();

    TcpServerRadia *tcpServer = nullptr;
    RadiantFluxMeter meter;
};
