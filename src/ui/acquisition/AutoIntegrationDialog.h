#pragma once

#include "acquisition/AutoIntegrationThread.h"

#include <QDialog>
#include <QString>
#include <QVector>

class AutoIntegrationHost;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// The automatic exposure dialog: a target intensity, a start/stop button, the
// key and time of the last trial and a plot of its spectrum. The search runs in
// its AutoIntegrationThread, which hands its results to the host; at the end the
// host re-applies the stored settings of the selected spectrometer
// (reloadDeviceSettings). The host outlives the dialog.
class AutoIntegrationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AutoIntegrationDialog(AutoIntegrationHost &host, QWidget *parent = nullptr);
    ~AutoIntegrationDialog() override;

    bool isSearching() const { return searching; }
    AutoIntegrationThread *searchThread() const { return thread; }
    QDoubleSpinBox *targetBox() const { return targetSpin; }
    QPushButton *switchButton() const { return switchBtn; }
    QLabel *statusLabel() const { return status; }
    QCustomPlot *plotWidget() const { return plot; }

    static QString startText();
    static QString stopText();
    static QString stoppingText();

public Q_SLOTS:
    void onSwitchBtnClicked(bool checked);
    void onSwitchBtnClicked();
    void onThreadFinished();
    void onSpectrmData(QString key, uint us, QVector<double> x, QVector<double> y);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool searching = false;
    AutoIntegrationThread *thread = nullptr;
    AutoIntegrationHost &host;
    QDoubleSpinBox *targetSpin = nullptr;
    QLabel *status = nullptr;
    QPushButton *switchBtn = nullptr;
    QCustomPlot *plot = nullptr;
};
