#pragma once

#include <QVector>
#include <QWidget>

class QDialogButtonBox;
class QDoubleSpinBox;
class QMainWindow;
class QPushButton;
class QTableWidget;
class RecordPageHost;

// A panel that runs the wide wavelet peak search (widths 1 … 99) on one checked record, labels
// the peaks found on the current plot with their positions and arrows, lists them and exports
// them as CSV. The search itself is detectWidePeaks; the panel only wires it up.
class PeakDetWidget : public QWidget
{
    Q_OBJECT
public:
    // owner carries the status bar; host gives the record store, the record page and the plot.
    PeakDetWidget(QMainWindow *owner, RecordPageHost *host, QWidget *parent = nullptr);

private:
    friend struct PeakDetWidgetProbe;
    QDoubleSpinBox *snrSpin = nullptr;  // "信噪比：", the least ridge strength kept
    QDialogButtonBox *buttonBox = nullptr;
    QPushButton *resetButton = nullptr;   // "重置"
    QPushButton *previewButton = nullptr; // "开始检测"
    QPushButton *exportButton = nullptr;  // "导出"
    QTableWidget *table = nullptr;        // "点数", "拉曼位移", "强度"

public:
    // The record worked on (-1 until a checked record was found) and the peaks of the last run.
    int currentIndex = -1;
    QVector<int> peakIndices;

public Q_SLOTS:
    void updateIndex();
    void reset();
    void preview();
    void exportTable();

private:
    // The current record's x and y as displayed; false (box shown) when it holds no data.
    bool currentData(QVector<double> *x, QVector<double> *y);
    void fillTable(const QVector<double> &x, const QVector<double> &y);

    QMainWindow *owner;
    RecordPageHost *host;
};
