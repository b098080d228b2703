#pragma once

#include <QStringList>
#include <QTabWidget>
#include <QVector>

class PointTableHost;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QTableWidget;
class TipSink;
class VisualizePanel;

// The page "坐标": the value of every plotted curve at one position, a marker stepped from peak to
// peak through the peak table's list with the position and widths of the peak reached, the area of
// a peak of the current record between two positions, and a CSV export of the table.
class PointTableWidget : public QTabWidget
{
    Q_OBJECT
public:
    // owner is the parent; host gives plot, peaks and records; tips shows the messages.
    PointTableWidget(QMainWindow *owner, PointTableHost *host, TipSink *tips);

    // Column titles chosen by the window for its display and running mode.
    void setTitles(const QStringList &titles);
    // The point the plot panel last picked (its index in the first record); the search does not read it.
    void setCurrentPointIndex(int index);

    // Fills the peak fields (fixed, 3 decimals); the headers follow the stored x axis.
    void showPeakInfo(double wavelength, double ramanShift, double widthNm, double widthCm);
    // One row per curve: its name, its position (the second positions on the Raman-shift axis)
    // and its value.
    void showPointValues(const QStringList &names, const QVector<double> &positions,
                         const QVector<double> &positions2, const QVector<double> &values);
    // Steps the plot's marker to the next peak on the left (PEAK_SEARCH_LEFT) or right.
    void searchPeak(int direction);
    // The axis switch of the plot panel: the rows of that axis shown, the four fields cleared.
    void axisChanged(int unit);
    // The table as CSV text: the header line, then every cell followed by ",", rows ending "\n".
    QString tableText() const;
    // The table's header titles as shown.
    QStringList headerTitles() const;

    // Shown the first time: the page's controls are made then (see ensureControls).
    void setVisible(bool visible) override;

    // The titles last set (by the window or by the axis).
    QStringList titles;
    int currentIndex = -1;

public Q_SLOTS:
    void leftPeakFunc();
    void rightPeakFunc();
    void calcFunc();
    void gotoPointFunc();
    void showSaveMenu(const QPoint &point);
    void savePointTable();

private:
    friend struct PointTableWidgetProbe;
    // The page's controls, made on its first showing or first use (a value or a peak shown, the
    // table read): a tab the operator has not opened costs the window's start nothing but its
    // frame. Until then the titles and the axis rows are kept to be shown.
    void ensureControls() const;
    void createControls();
    void setHeaders(const QStringList &headers);
    void setAxisHeaders();
    void showAxisRows(bool ramanShift);
    void showTip(const QString &text);

    // Scripts and tests find these by their member names.
    QTableWidget *table = nullptr;
    QGroupBox *peakBox = nullptr;       // "峰位 [右键选择]"
    QLabel *wavelengthLabel = nullptr;  // "波长:"
    QLineEdit *wavelengthEdit = nullptr;
    QLabel *ramanLabel = nullptr;       // "拉曼位移:"
    QLineEdit *ramanEdit = nullptr;
    QLabel *widthNmLabel = nullptr;     // "半峰宽（nm）:"
    QLineEdit *widthNmEdit = nullptr;
    QLabel *widthCmLabel = nullptr;     // "半峰宽（cm-1）:"
    QLineEdit *widthCmEdit = nullptr;
    QGroupBox *areaBox = nullptr;       // "计算峰面积"
    QLineEdit *startEdit = nullptr;     // "起始拉曼"
    QLineEdit *endEdit = nullptr;       // "结束拉曼"
    QLineEdit *areaEdit = nullptr;      // "峰面积"
    QPushButton *calcButton = nullptr;  // "计算"
    QPushButton *leftButton = nullptr;  // "<<-- 向左寻峰 "
    QPushButton *rightButton = nullptr; // " 向右寻峰 -->>"
    QLineEdit *gotoEdit = nullptr;      // "查看指定坐标数值"
    QPushButton *gotoButton = nullptr;  // "查看"
    QMenu *saveMenu = nullptr;
    QAction *saveAction = nullptr;      // "导出数据"

    QWidget *page = nullptr;
    // The plot panel whose unit changes the page follows: the current one at construction.
    VisualizePanel *axisPanel = nullptr;
    // The rows of the Raman-shift axis shown (else those of the wavelength).
    bool ramanRows = false;

    TipSink *tips;
    PointTableHost *host;
};
