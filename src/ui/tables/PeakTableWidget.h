#pragma once

#include "ui/plots/PeakMarkingControls.h"
#include "records/PeakRecord.h"

#include <QTabWidget>
#include <QVector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class RecordStoreHost;

// The page "峰位": the controls the peak marking reads, the table of the peaks it found on the
// shown spectrum, the live single-peak box "动态标峰", and export, delete and recalculate. It finds
// no peaks itself; the marking hands it the finished list.
class PeakTableWidget : public QTabWidget, public PeakMarkingControls
{
    Q_OBJECT
public:
    explicit PeakTableWidget(RecordStoreHost *host, QWidget *parent = nullptr);

    // Replaces table and stored list as a whole; headers and the maximum-FWHM field follow the axis.
    void updatePeakTable(QVector<PeakRecord> peaks) override;
    // The plot's x unit changed: the headers, the maximum-FWHM field and the rows follow it.
    void followAxisUnit();
    void showDynamicPeakInfo(double centre, double position, double intensity, double fwhm, double width10,
                             double fs) override;
    // true: "标峰" disabled and unticked; false: enabled and ticked.
    void setFindPeakBoxDisabled(bool disabled);
    // Ticks or unticks "标峰" (the peak marking).
    void setPeakMarkingChecked(bool on);
    // Shows or hides the live single-peak box "动态标峰".
    void setDynamicPeakBoxVisible(bool visible);

    bool isPeakMarkingChecked() const override;
    bool isSnrSelected() const override;
    QString snrText() const override;
    QString minPeakText() const override;
    bool isDynamicPeakChecked() const override;

    // The list last handed over; deleting a row leaves it whole.
    QVector<PeakRecord> peakList;
    int snr = 0;
    int minPeak = 0;


public Q_SLOTS:
    void snrRadioClick(bool on);
    void minRadioPeakClick(bool on);
    void snrValueChanged();
    void minPeakValueChanged();
    void fwhmValueChanged();
    void exportPeakInfo();
    void delPeakInfo();
    void calcPeakInfo();

private:
    QGroupBox *dynamicPeakBox = nullptr; // "动态标峰"
    QLabel *peakIntensityLabel = nullptr; // "峰值强度:"
    QLabel *peakPositionLabel = nullptr;  // "峰值波长:"
    QLabel *centreLabel = nullptr;        // "中心波长:"
    QLabel *fwhmValueLabel = nullptr;     // "半峰宽:"
    QLabel *width10Label = nullptr;       // "10%峰宽;"
    QLabel *fsLabel = nullptr;            // "fs:"
    QGroupBox *findPeakBox = nullptr;     // "标峰"
    QRadioButton *snrRadio = nullptr;     // "信噪比"
    QRadioButton *minPeakRadio = nullptr; // "最小峰Y值"
    QLineEdit *snrEdit = nullptr;
    QLineEdit *minPeakEdit = nullptr;
    QLabel *maxFwhmLabel = nullptr;
    QLineEdit *maxFwhmEdit = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *exportButton = nullptr; // "导出"
    QPushButton *deleteButton = nullptr; // "删除"
    QPushButton *recalcButton = nullptr; // "重算"

    void setHeaders(bool afterUpdate);
    // Redraws the ticked records, which marks the peaks of the current one anew.
    void redrawMarks();
    void showMaxFwhm(bool afterUpdate);

    RecordStoreHost *host;
};
