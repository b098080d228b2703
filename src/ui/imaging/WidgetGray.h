#pragma once

#include "imaging/scan/HyperspectralMap.h"

#include <QImage>
#include <QRgb>
#include <QTabWidget>
#include <QVector>

class HyperspectralMapHost;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class WidgetGrayPreview;

// The page "高光谱": the map of the record tree's current scan group, one cell per grid point,
// coloured by the intensity at a position or the area of a peak, with the colour bar and its
// three scale labels; a click on the map shows that point's value and plots its spectrum; the map
// and its values are saved as an image and CSV, and drawn for a remote controller. The page reads
// its controls, the plain HyperspectralMap functions compute.
class WidgetGray : public QTabWidget
{
    Q_OBJECT
public:
    // owner is the parent; host gives the records, the current item and the plot.
    WidgetGray(QMainWindow *owner, HyperspectralMapHost *host);

    // Builds the map of the current item at x (the peak position; the peak area takes its start and
    // end from their edits) and shows it. False (the preview kept) when the current item is not a
    // scan group or no grid point has a place.
    bool buildGrayImage(double x);
    // Applies a controller's request to the form, builds at its start position and returns the
    // preview's image (a 5 × 5 black image when nothing could be built).
    QImage renderWithSettings(const MapRenderRequest &request);

    // The last build, as the pick and the export read it.
    const HyperspectralMap::MapResult &lastMap() const { return map; }
    // The colours of the current colour map.
    const QVector<QRgb> &colours() const { return colourTable; }
    WidgetGrayPreview *previewLabel() const { return preview; }

public Q_SLOTS:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void gotoShiftFunc();
    void gotoAreaFunc();
    void scopeAllFunc(bool checked);
    void scopeAutoFunc(bool checked);
    void scopeSelfSetFunc(bool checked);
    void saveImageFunc();
    void selectColorFunc(int index);
    void updataCheckedDisplay();

private:
    void buildForm();
    void drawColourBar(int width, int height);
    void showScaleLabels();
    void scopeChanged(bool checked);
    HyperspectralMap::MapSettings settingsFromForm(double x) const;

    HyperspectralMapHost *host;
    QVector<QRgb> colourTable;
    HyperspectralMap::MapResult map;
    // The grid of the last build that got as far as the image (1 × 1 at first).
    int imageWidth = 1;
    int imageHeight = 1;

    // Scripts and tests find these by their member names.
    QRadioButton *peakRadio = nullptr;     // "峰强"
    QRadioButton *areaRadio = nullptr;     // "峰面积"
    QGroupBox *shiftBox = nullptr;         // "按峰强计算"
    QLineEdit *positionEdit = nullptr;     // "峰强X坐标"
    QLineEdit *valueEdit = nullptr;        // " 峰强Y坐标"
    QPushButton *shiftButton = nullptr;    // "显示灰度图"
    QGroupBox *areaBox = nullptr;          // "按峰面积计算"
    QLineEdit *startEdit = nullptr;        // "起始坐标"
    QLineEdit *endEdit = nullptr;          // "结束坐标"
    QPushButton *areaButton = nullptr;     // "显示灰度图"
    QRadioButton *autoRadio = nullptr;     // "自适应"
    QRadioButton *maximiseRadio = nullptr; // "最大化"
    QRadioButton *customRadio = nullptr;   // "自定义"
    QLineEdit *maximumEdit = nullptr;      // "色块最大值"
    QLineEdit *minimumEdit = nullptr;      // "色块最小值"
    QLineEdit *smoothRangeEdit = nullptr;  // "平滑范围"
    QLineEdit *smoothLevelEdit = nullptr;  // "平滑程度"
    QPushButton *saveButton = nullptr;     // "保存高光谱"
    QLabel *colourBarLabel = nullptr;
    QComboBox *colourCombo = nullptr;      // "彩色", "红色", "黄色", "蓝色", "黑色"
    QLabel *maximumLabel = nullptr;
    QLabel *middleLabel = nullptr;
    QLabel *minimumLabel = nullptr;
    WidgetGrayPreview *preview = nullptr;
};
