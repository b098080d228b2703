#pragma once

#include "library/LibraryRecordEdit.h"

#include <QDialog>
#include <QVariantMap>
#include <QVector>

#include <memory>

class QComboBox;
class QCustomPlot;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class RunningModeLibrary;
class SpectrumPlotter;

// Edits one spectrum of the running mode's library: its descriptive fields, its category and its
// peak list (detected again with the wavelet ridge finder, or thinned out by hand), and writes it
// back through the library. The processed spectrum is drawn in blue, the raw one resampled on
// whole Raman shifts in red. Stays open after writing; Escape and Return do nothing here.
class ModifyBaseDialog : public QDialog
{
    Q_OBJECT
public:
    // libraries must outlive the dialog; the categories are those of the running mode's library.
    explicit ModifyBaseDialog(const RunningModeLibrary &libraries, QWidget *parent = nullptr);
    ~ModifyBaseDialog() override;

    void setRecord(QVariantMap record);
    const LibraryRecordEdit &edit() const { return m_edit; }
    // The spectrum index of each peak row, in row order.
    const QVector<int> &peakIndices() const { return m_peakIndices; }

private:
    // The controls; tests reach them through ModifyBaseDialogProbe.
    friend struct ModifyBaseDialogProbe;
    QLineEdit *nameEdit = nullptr;
    QComboBox *categoryCombo = nullptr;
    QLineEdit *chemicalNameEdit = nullptr;
    QLineEdit *integrationTimeEdit = nullptr;
    QLineEdit *casNumberEdit = nullptr;
    QLineEdit *laserLevelEdit = nullptr;
    QLineEdit *inchiKeyEdit = nullptr;
    QLineEdit *formulaEdit = nullptr;
    QLineEdit *providerEdit = nullptr;
    QLineEdit *weightEdit = nullptr;
    QLineEdit *remarkEdit = nullptr;
    QCustomPlot *plot = nullptr;
    QTableWidget *peakTable = nullptr;
    QLineEdit *snrEdit = nullptr;
    QPushButton *detectButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public Q_SLOTS:
    void peakDetect();
    void deletePeak();
    void modify();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillPeakTable(const QVector<double> &ratios, const QVector<int> &indices);
    void setPeakRow(int row, double shift, double intensity, const QString &third);
    LibraryRecordForm readForm() const;

    const RunningModeLibrary &m_libraries;
    LibraryRecordEdit m_edit;
    // The spectrum index of each row of the peak table.
    QVector<int> m_peakIndices;
    std::unique_ptr<SpectrumPlotter> m_plotter;
};
