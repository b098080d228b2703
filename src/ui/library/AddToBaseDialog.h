#pragma once

#include "library/LibraryEntryDraft.h"

#include <QDialog>
#include <QVariantMap>
#include <QVector>

#include <memory>

class AddToLibraryHost;
class FileReaderManager;
class QComboBox;
class QCustomPlot;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class SpectrumPlotter;
class WorkbenchState;
struct PeakRecord;

// The window in which a measured spectrum becomes a new entry of the running mode's library: the
// substance data, the raw and the processed spectrum, the peaks found shortly after it opens
// (which the operator may thin out), and one insert into the library. Made once and shown again
// for every addition; Cancel and a successful addition hide it, and what was typed stays.
class AddToBaseDialog : public QDialog
{
    Q_OBJECT
public:
    // host and workbench must outlive the dialog.
    AddToBaseDialog(AddToLibraryHost &host, const WorkbenchState &workbench, QWidget *parent = nullptr);
    ~AddToBaseDialog() override;

    // Before each opening: reflection mode (no laser power needed) or Raman mode; the plot and the
    // peaks of the last opening go, the categories are read again, and the peak detection is due
    // in 200 ms.
    void prepareForMode(bool reflectionMode);
    // The ten arrays of the record (elements 3 to 12 of its array set) and the record, whose
    // laser power and integration time fill their fields; both spectra are drawn.
    void setSpectrum(QVector<double> wavelengths, QVector<double> ramanShifts, QVector<double> darkSpectrum,
                     QVector<double> rawSpectrum, QVector<double> darkSubtractedSpectrum,
                     QVector<double> processedWavelengths, QVector<double> processedRamanShifts,
                     QVector<double> resampledDarkSpectrum, QVector<double> resampledSpectrum,
                     QVector<double> processedSpectrum, QVariantMap record);
    void setSpectrumName(QString name);

    // The peaks as the table shows them, positions completed in Raman mode.
    void fillPeakTable(const QVector<PeakRecord> &peaks);
    // The sample index of each peak row, in row order.
    const QVector<int> &peakIndices() const { return m_peakIndices; }
    const LibraryEntrySpectrum &spectrum() const { return m_spectrum; }
    bool reflectionMode() const { return m_reflectionMode; }
    // The pending detection's timer; 0 when none is due.
    int detectionTimerId() const { return m_timerId; }

private:
    // The controls; tests reach them through AddToBaseDialogProbe.
    friend struct AddToBaseDialogProbe;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *chemicalNameEdit = nullptr;
    QLineEdit *casNumberEdit = nullptr;
    QLineEdit *formulaEdit = nullptr;
    QLineEdit *laserLevelEdit = nullptr;
    QLineEdit *weightEdit = nullptr;
    QLineEdit *integrationTimeEdit = nullptr;
    QComboBox *categoryCombo = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QCustomPlot *plot = nullptr;
    QPushButton *deletePeaksButton = nullptr;
    QPushButton *keepPeaksButton = nullptr;
    QTableWidget *peakTable = nullptr;
    QPushButton *newCategoryButton = nullptr;
    QLineEdit *testConditionEdit = nullptr;
    QLineEdit *ramanPropertyEdit = nullptr;
    QComboBox *flammableCombo = nullptr;
    QComboBox *photobleachingCombo = nullptr;
    QLabel *laserLevelLabel = nullptr;
    QLabel *ramanPropertyLabel = nullptr;

public Q_SLOTS:
    void add();
    void selectPeak();
    void deletePeak();
    void openCateDialog();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void loadCategories();
    void detectPeaks();
    LibraryEntryForm readForm() const;
    LibraryEntryPeaks tablePeaks() const;

    AddToLibraryHost &m_host;
    const WorkbenchState &m_workbench;
    // Completes peak positions with the excitation wavelength the host reads.
    std::unique_ptr<FileReaderManager> m_axes;
    std::unique_ptr<SpectrumPlotter> m_plotter;
    QVector<int> m_peakIndices;
    int m_timerId = 0;
    LibraryEntrySpectrum m_spectrum;
    bool m_reflectionMode = false;
};
