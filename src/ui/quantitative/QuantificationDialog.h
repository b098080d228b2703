#pragma once

#include "quantitative/pca/QuantificationImport.h"
#include "quantitative/pca/QuantificationImportHost.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class FileReaderManager;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class RecordStoreHost;

// The dialog of quantification by peak position or by peak area: spectrum files of known
// concentration are imported after an x-axis confirmation, the first of them read as the list of
// spectrum files, and the table cleared. Its analysis does nothing yet. AreaDialog and PeakDialog
// are this dialog under their own names, whose texts are translated under those names.
class QuantificationDialog : public QDialog, private QuantificationImportHost
{
    Q_OBJECT
public:
    // The texts of the dialog, in the order of the table a subclass hands over.
    enum Text {
        PlsGroupText,      // "PLS定量分析"
        PeakGroupText,     // "峰位定量分析"
        AreaGroupText,     // "面积定量分析"
        ListLabelText,     // "加载已知浓度配置文件"
        LoadButtonText,    // "加载配置文件"
        QuantityHeaderText, // "定量"
        FileHeaderText,    // "文件"
        StateHeaderText,   // "状态"
        AnalyseButtonText, // "分析定量数据"
        ClearButtonText,   // "清空数据"
        CancelButtonText,  // "取 消"
        QuestionTitleText, // "信息"
        WavelengthQuestionText,
        PixelQuestionText,
        TextCount
    };
    using Texts = const char *const[TextCount];

    // The files the last list file named.
    const QStringList &pathList() const { return fileImport.pathList(); }
    QTableWidget *fileTable() const { return table; }

public Q_SLOTS:
    // Chooses CSV files and imports them as the plot's x-axis unit asks (QuantificationImport).
    void selectFunc();
    // Empties the table, its header texts included.
    void clearFunc();
    void cancel();
    // The analysis of the imported data: not available in this build. It says so, or, with nothing
    // loaded, that the file of known concentrations comes first.
    void nipalsPls();

protected:
    // context: the class name the texts are translated under; texts: the source texts, each
    // marked for translation in that context; title: the text naming the method (the window's
    // title, which tells the two dialogs apart). records and reader must outlive the dialog.
    QuantificationDialog(const char *context, Texts &texts, Text title, RecordStoreHost &records,
                         FileReaderManager &reader, QWidget *parent);

private:
    QString text(Text which) const;
    bool confirmAxis(int xAxisType) override;
    void clearRecords() override;
    void importFiles(const QStringList &files, int axisKind) override;

    const char *const context;
    Texts &texts;
    RecordStoreHost &records;
    FileReaderManager &reader;
    QuantificationImport fileImport;
    // The name filter the operator chose with the files: it picks the reader.
    QString chosenFilter;

    QGroupBox *plsGroup = nullptr;
    QGroupBox *peakGroup = nullptr;
    QGroupBox *areaGroup = nullptr;
    QPushButton *loadButton = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *analyseButton = nullptr;
    QPushButton *clearButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QLabel *formatLabel = nullptr;   // what the file of known concentrations holds
    QLabel *sampleLabel = nullptr;   // a sample of it
};
