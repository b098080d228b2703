#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Picks an upgrade file (browse or drop) for one spectrometer and runs
// VtFirmwareUpgradesThread on it, showing its progress and status. While the
// upgrade runs the dialog is disabled and cannot be closed.
class FirmwareUpgradesDialog : public QDialog
{
    Q_OBJECT
public:
    // The largest upgrade file taken, in bytes (4 MB): the thread reads it whole.
    static constexpr qint64 MaxFileBytes = 4194304;

    FirmwareUpgradesDialog(const QString &deviceKey, QWidget *parent = nullptr);

public Q_SLOTS:
    void onChooseFileBtnClicked(bool checked = false);
    void onUpgradesBtnClicked(bool checked = false);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString deviceKey;
    QLineEdit *pathEdit = nullptr;
    QPushButton *chooseButton = nullptr;
    QPushButton *upgradeButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *statusLabel = nullptr;
    QPushButton *closeButton = nullptr;
};
