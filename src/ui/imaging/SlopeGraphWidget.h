#pragma once

#include "imaging/slope/SlopeSequence.h"

#include <QVector>
#include <QWidget>

class MotorNewProjectWidget;
class QLabel;
class QLineEdit;
class QTableWidget;

// The concentration tab "浓度": the variable path-length measurement. Its table holds the path
// length and absorbance per scan point, the fit gives the slope and, with the extinction
// coefficient, the concentration; the automatic sequence runs one step per timer event. The
// stage panel tells the end of each scan through scanFinished. The hosts must outlive the tab.
class SlopeGraphWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SlopeGraphWidget(const SlopeHosts &hosts, QWidget *parent = nullptr);
    ~SlopeGraphWidget() override;

    void showSlopeAtWavelength(double wavelength);
    void showLinearFit(const QVector<double> &x, const QVector<double> &y);
    // The end of a stage-panel scan in the concentration mode: the values at the project
    // wavelength, then the next step after 100 ms; a scan that did not finish stops the sequence.
    void scanFinished(bool completed);

    MotorNewProjectWidget *projectDialog() const { return project; }
    QTableWidget *table() const { return resultTable; }
    const SlopeSequence &measurement() const { return sequence; }
    double slope = 0;
    double intercept = 0;
    double rSquared = 0;
    int stepTimer = 0;

public slots:
    void startFunc();
    void pathlengthZeroFunc();
    void pathlengthHomeFunc();
    void analyzeOriginalFunc();
    void loadOriginalFunc();
    void mAdminFunc();
    void quickCheckFunc();
    void quickSlopeFunc();
    void quickExportFunc();
    void analyzeFunc();
    void reportFunc();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void analyzeColumn(int column);
    void showFinalScan();
    void showStepError(const QString &text);
    void startStepTimer(int ms);

    SlopeHosts hosts;
    MotorNewProjectWidget *project = nullptr;
    SlopeSequence sequence;
    QLineEdit *extinctionEdit = nullptr;
    QLineEdit *rSquaredEdit = nullptr;
    QLineEdit *slopeEdit = nullptr;
    QLabel *concentrationLabel = nullptr;
    QTableWidget *resultTable = nullptr;
};
