#pragma once

#include "processing/ProcessingChainSettings.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class WorkbenchState;
class QPushButton;

// The automatic-processing settings panel: under the master switch the chain interpolation and
// cut, baseline, smoothing, derivative and normalisation, each switchable. Every choice is stored
// at once, so a restart shows it again; every change of a control sends the whole settings value,
// which the acquisition pipeline takes for its next frame and the window keeps for the record
// preprocessing. It loads before it connects, so loading writes nothing.
class CollectSettingWidget : public QWidget
{
    Q_OBJECT
public:
    // The state tells the running mode baseline removal needs; it outlives the panel.
    explicit CollectSettingWidget(const WorkbenchState &state, QMainWindow *parent = nullptr);

    // Sets the normalisation method of the value the panel sends, and logs it.
    void setNormalizationType(int type);

    bool isAutoProcessingChecked() const;
    bool isNormalizationChecked() const;
    double normalizationPeak() const;
    double normalizationWidth() const;
    // Read by the searches: whether the group "2 - 基线处理(去包络)" is ticked, and the
    // texts of the smoothing group's lambda field and order box.
    bool isBaselineChecked() const;
    QString smoothLambdaText() const;
    QString smoothOrderText() const;
    // The texts of the interpolation start and end fields and of the baseline λ field, as shown
    // (a controlled instance takes them as integers).
    QString interpStartText() const;
    QString interpEndText() const;
    QString baselineLambdaText() const;
    // The settings as the controls show them (what processingSettingsChanged sends).
    ProcessingChainSettings processingSettings() const;
    // The smoothing λ field (an even Savitzky-Golay window corrected by a run).
    void setSmoothLambdaText(const QString &text);
    // Ticks or unticks the master switch (as the operator would; the choice is stored).
    void setAutoProcessingChecked(bool on);
    // The interpolation, baseline and smoothing groups as a remote controller sets them (the
    // master switch is left as it is); the fields take the numbers as decimal text.
    void setChainControls(bool interpOn, int interpBegin, int interpEnd, bool baselineOn, int baselineLambda,
                          double baselineOrder, bool smoothOn, int smoothLambda, double smoothOrder);
    // A reference measured as it comes from the device: the master switch and the chain
    // interpolation go off.
    void switchOffForRawMeasurement();


Q_SIGNALS:
    // The settings as the controls show them, after every change of a control.
    void processingSettingsChanged(const ProcessingChainSettings &settings);
    // The log10 normalisation leaves no peaks to mark: the peak table's "标峰" switch is disabled
    // while it is chosen (true) and enabled again with any other method (false).
    void findPeakBoxDisableRequested(bool disabled);
    // The record page processes the current record again ("预览") or every record ("预览全部").
    void previewSingleRequested();
    void previewAllRequested();

public Q_SLOTS:
    // The master switch: stores "AutoPress" and sets the normalisation method (5 when off).
    void modeChanged(bool on);
    void smoothChanged(bool on);
    // Refused outside the Raman running mode.
    void baselineChanged(bool on);
    void interpChanged(bool on);
    void textChanged(QString text);
    void valueChanged(double value);
    void previewAll();
    void previewSingle();
    // Every step off, then the current record processed again.
    void reset();
    void airplsComboxChange(int index);
    void smoothComboChange(int index);
    void SpectrumProcessingGroupBoxSlot(bool on);
    void normalizationComboSlot(int index);
    void normalizationComboSlotChange(bool on);

private:
    const WorkbenchState &workbench;
    QGroupBox *autoProcessBox = nullptr;
    QGroupBox *smoothBox = nullptr;
    QGroupBox *baselineBox = nullptr;
    QGroupBox *normalizationBox = nullptr;
    QGroupBox *derivativeBox = nullptr;
    QGroupBox *interpBox = nullptr;
    QLineEdit *baselineLambdaEdit = nullptr;
    QDoubleSpinBox *baselineOrderBox = nullptr;
    QLineEdit *smoothLambdaEdit = nullptr;
    QDoubleSpinBox *smoothOrderBox = nullptr;
    QLineEdit *interpStartEdit = nullptr;
    QLineEdit *interpEndEdit = nullptr;
    QLabel *baselineOrderLabel = nullptr;
    QPushButton *previewSingleButton = nullptr;
    QPushButton *previewAllButton = nullptr;
    QPushButton *resetButton = nullptr;
    QComboBox *interpMethodBox = nullptr;
    QComboBox *smoothMethodBox = nullptr;
    QComboBox *baselineMethodBox = nullptr;
    QComboBox *interpStepBox = nullptr;
    QComboBox *normalizationMethodBox = nullptr;
    QComboBox *derivativeOrderBox = nullptr;
    QLabel *smoothLambdaLabel = nullptr;
    QLabel *smoothOrderLabel = nullptr;
    QDoubleSpinBox *normalizationPeakBox = nullptr;
    QDoubleSpinBox *normalizationWidthBox = nullptr;
    QLabel *normalizationPeakLabel = nullptr;
    QLabel *normalizationWidthLabel = nullptr;

    void buildUi();
    void load();
    void storeNormalization();
    void applyNormalizationMethod(int index);
    void announceSettings();

    int normalizationMethod = 5;
};
