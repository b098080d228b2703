#pragma once

#include "accessories/tec/OnboardTecControl.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class SessionSpectrometers;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QWidget;
class SwitchButton;

// The dialog in which the operator reads and sets the coolers of one
// spectrometer: the modules on its board (TEC_TYPE_ONBOARD, a row per module
// with target, current temperature and switch) or its single controller
// (TEC_TYPE_CONTROLLER, one row without switch). The module check and the
// first reading run on the global thread pool; their results reach the dialog
// only while it exists. It deletes itself when closed.
class TECSettingsWidget : public QDialog
{
    Q_OBJECT
public:
    // The role in which a target cell keeps its last accepted text.
    static constexpr int LastValidTargetRole = Qt::UserRole + 1;

    TECSettingsWidget(SessionSpectrometers &spectrometers, const QString &spectrometerKey, int tecType, QWidget *parent = nullptr);
    ~TECSettingsWidget() override;

    // Called queued by the background module check.
    Q_INVOKABLE void checkTECModuleFinish(int count, QString version);

    // Reads the rows: in the background with the targets (after the check), or on
    // the calling GUI thread without them (refresh button, automatic refresh).
    void refreshTemperature(bool readTargets);

    int moduleCount() const { return modules; }
    QTableWidget *table() const { return TECTableWidget; }
    // The switch of a row; nullptr for the controller or a missing row.
    SwitchButton *rowSwitch(int row) const;
    QLabel *statusText() const { return statusLabel; }
    QLabel *versionText() const { return versionLabel; }
    QLabel *specNameText() const { return specNameLabel; }
    QPushButton *saveButton() const { return saveTECConfigBtn; }
    QPushButton *refreshButton() const { return refreshBtn; }
    QCheckBox *autoRefreshBox() const { return autoRefreshTemperatureCheckBox; }
    bool isCheckTimerRunning() const { return checkTimerId != 0; }
    bool isAutoRefreshRunning() const { return autoRefreshTimerId != 0; }

public slots:
    void onSaveTECConfigBtnClicked();
    void onTableWidgetItemChanged(QTableWidgetItem *item);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildWidgets();
    void createRows(int count);
    void applyReadings(const OnboardTecReadings &readings);
    void onRefreshClicked();
    void onAutoRefreshChanged(int state);
    void startAutoRefresh();
    void stopAutoRefresh();

    QString spectrometerKey;
    int tecType;
    int modules = 0;
    int checkTimerId = 0;
    int autoRefreshTimerId = 0;
    int timeoutCount = 1;

    QLabel *specNameLabel = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *TEC_tab = nullptr;
    QLabel *statusLabel = nullptr;
    QLabel *versionLabel = nullptr;
    QTableWidget *TECTableWidget = nullptr;
    QPushButton *saveTECConfigBtn = nullptr;
    QPushButton *refreshBtn = nullptr;
    QCheckBox *autoRefreshTemperatureCheckBox = nullptr;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
