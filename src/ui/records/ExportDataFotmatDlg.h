#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ExportDataFotmatDlgClass;
}

// "导出数据格式设置": the x clip window of written spectrum files and the y rounding of produced
// intensities (soft.ini group "Export_Data_Format"). All five values are written together 500 ms
// after the last change, or at once when the dialog closes with a change pending.
class ExportDataFotmatDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ExportDataFotmatDlg(QWidget *parent = nullptr);
    ~ExportDataFotmatDlg() override;

    std::unique_ptr<Ui::ExportDataFotmatDlgClass> ui;
    // 0 while no save is pending.
    int saveTimerId = 0;
    bool clipEnabled = false;
    double clipStart = 0.0;
    double clipEnd = 4096.0;
    bool roundingEnabled = false;
    int roundingMode = 2;

public Q_SLOTS:
    void onXAxisClipEnableChanged(bool on = false);
    void onXAxisClipStartChanged(double value);
    void onXAxisClipEndChanged(double value);
    void onYAxisDataRoundingEnableChanged(bool on = false);
    void onYAxisRoundingModeCurrentIndexChanged(int index);

    // Ending the dialog (OK, cancel, Escape) writes a pending change too.
    void done(int result) override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void restartSaveTimer();
    void showClipWarning();
    void saveSettings();
};
