/*
 * Draws the hyperspectral map page and turns its form into a map. buildForm creates the controls,
 * settingsFromForm reads them into one settings value, and buildGrayImage passes that with the
 * host's current item to buildMap and keeps the result in map. The scale labels, the click on a
 * cell and the CSV export read this kept result rather than computing again. The two show buttons
 * and the scale radios only hand a position to the host, while renderWithSettings fills the form
 * and then builds by itself.
 */
#include "ui/imaging/WidgetGray.h"
#include "app/ReplacementFile.h"

#include "records/DataSource.h"
#include "ui/imaging/HyperspectralMapHost.h"
#include "ui/widgets/Prompter.h"
#include "ui/plots/SpectrumPlotter.h"
#include "records/SpectrumRecord.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/imaging/WidgetGrayPreview.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QVBoxLayout>

using namespace HyperspectralMap;

namespace {

QLineEdit *edit(const QString &name, const QString &text, QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

// Returns the widget with its own type, so creating, naming and assigning to a typed member fit in
// one expression.
template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// The host is kept as a plain pointer and used without a null check, so it must stay valid as long
// as the page is used. Colour table 0 matches the combo's first entry, whose selection in
// buildForm reaches no slot.
WidgetGray::WidgetGray(QMainWindow *owner, HyperspectralMapHost *host)
    : QTabWidget(owner), host(host), colourTable(HyperspectralMap::colourTable(0))
{
    setObjectName(QStringLiteral("widgetGray"));
    // The form has to come first: the calls below use its widgets, and because nothing is
    // connected yet, the setChecked and addItems calls inside it cannot reach the host through a
    // slot.
    buildForm();
    drawColourBar(373, colourBarLabel->height());
    preview->clearBackground(Qt::black);

    connect(shiftButton, &QPushButton::clicked, this, &WidgetGray::gotoShiftFunc);
    connect(areaButton, &QPushButton::clicked, this, &WidgetGray::gotoAreaFunc);
    connect(maximiseRadio, &QRadioButton::toggled, this, &WidgetGray::scopeAllFunc);
    connect(autoRadio, &QRadioButton::toggled, this, &WidgetGray::scopeAutoFunc);
    connect(customRadio, &QRadioButton::toggled, this, &WidgetGray::scopeSelfSetFunc);
    connect(saveButton, &QPushButton::clicked, this, &WidgetGray::saveImageFunc);
    connect(colourCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetGray::selectColorFunc);
    // clicked also fires for click() from code, which renderWithSettings uses to switch the
    // visible boxes and enabled edits along with the choice; setChecked would leave them as they
    // were.
    for (QRadioButton *radio : {peakRadio, areaRadio, autoRadio, maximiseRadio, customRadio})
        connect(radio, &QRadioButton::clicked, this, &WidgetGray::updataCheckedDisplay);
}

void WidgetGray::buildForm()
{
    auto *page = new QVBoxLayout(this);
    page->setSizeConstraint(QLayout::SetNoConstraint);

    auto *modeBox = named(new QGroupBox(tr("高光谱计算方式"), this), "modeBox");
    auto *modeRow = new QHBoxLayout(modeBox);
    modeRow->setSpacing(7);
    // Radio buttons exclude each other within one parent. With modeBox as parent this pair stays
    // independent of the three scale radios in unitBox.
    peakRadio = named(new QRadioButton(tr("峰强"), modeBox), "peakRadio");
    areaRadio = named(new QRadioButton(tr("峰面积"), modeBox), "areaRadio");
    peakRadio->setChecked(true);
    modeRow->addWidget(peakRadio);
    modeRow->addWidget(areaRadio);
    page->addWidget(modeBox);

    shiftBox = named(new QGroupBox(tr("按峰强计算"), this), "shiftBox");
    auto *shiftRow = new QHBoxLayout(shiftBox);
    shiftRow->setSpacing(7);
    positionEdit = edit("positionEdit", "200", shiftBox);
    valueEdit = edit("valueEdit", "0", shiftBox);
    shiftButton = named(new QPushButton(tr("显示灰度图"), shiftBox), "shiftButton");
    shiftRow->addWidget(new QLabel(tr("峰强X坐标"), shiftBox));
    shiftRow->addWidget(positionEdit);
    shiftRow->addWidget(new QLabel(tr(" 峰强Y坐标"), shiftBox));
    shiftRow->addWidget(valueEdit);
    shiftRow->addWidget(shiftButton);
    page->addWidget(shiftBox);

    areaBox = named(new QGroupBox(tr("按峰面积计算"), this), "areaBox");
    auto *areaRow = new QHBoxLayout(areaBox);
    areaRow->setSpacing(7);
    startEdit = edit("startEdit", "0", areaBox);
    endEdit = edit("endEdit", "0", areaBox);
    areaButton = named(new QPushButton(tr("显示灰度图"), areaBox), "areaButton");
    areaRow->addWidget(new QLabel(tr("起始坐标"), areaBox));
    areaRow->addWidget(startEdit);
    areaRow->addWidget(new QLabel(tr("结束坐标"), areaBox));
    areaRow->addWidget(endEdit);
    areaRow->addWidget(areaButton);
    // Disabled and hidden to match the peak mode checked above; updataCheckedDisplay reverses both
    // when the area mode is clicked.
    startEdit->setEnabled(false);
    endEdit->setEnabled(false);
    areaBox->hide();
    page->addWidget(areaBox);

    auto *unitBox = named(new QGroupBox(tr("显示计量单位"), this), "unitBox");
    auto *unitRows = new QVBoxLayout(unitBox);
    unitRows->setSpacing(7);
    auto *row1 = new QHBoxLayout;
    autoRadio = named(new QRadioButton(tr("自适应"), unitBox), "autoRadio");
    maximiseRadio = named(new QRadioButton(tr("最大化"), unitBox), "maximiseRadio");
    customRadio = named(new QRadioButton(tr("自定义"), unitBox), "customRadio");
    autoRadio->setChecked(true);
    row1->addWidget(new QLabel(tr("显示"), unitBox));
    row1->addWidget(autoRadio);
    row1->addWidget(maximiseRadio);
    row1->addWidget(customRadio);
    auto *row2 = new QHBoxLayout;
    maximumEdit = edit("maximumEdit", "0", unitBox);
    minimumEdit = edit("minimumEdit", "0", unitBox);
    // Open for input only while the custom scale is chosen, see updataCheckedDisplay.
    maximumEdit->setEnabled(false);
    minimumEdit->setEnabled(false);
    row2->addWidget(new QLabel(tr("色块最大值"), unitBox));
    row2->addWidget(maximumEdit);
    row2->addWidget(new QLabel(tr("色块最小值"), unitBox));
    row2->addWidget(minimumEdit);
    auto *row3 = new QHBoxLayout;
    smoothRangeEdit = edit("smoothRangeEdit", "1", unitBox);
    smoothLevelEdit = edit("smoothLevelEdit", "1", unitBox);
    row3->addWidget(new QLabel(tr("平滑范围"), unitBox));
    row3->addWidget(smoothRangeEdit);
    row3->addWidget(new QLabel(tr("平滑程度"), unitBox));
    row3->addWidget(smoothLevelEdit);
    auto *row4 = new QHBoxLayout;
    saveButton = named(new QPushButton(tr("保存高光谱"), unitBox), "saveButton");
    row4->addWidget(saveButton);
    for (QHBoxLayout *row : {row1, row2, row3, row4}) {
        row->setSpacing(7);
        unitRows->addLayout(row);
    }
    page->addWidget(unitBox);

    auto *barGrid = new QGridLayout;
    colourBarLabel = named(new QLabel(this), "colourBarLabel");
    colourBarLabel->setMaximumHeight(20);
    // The bar follows the page's width: its pixmap neither widens the side page nor gets cut off.
    colourBarLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label stretches whatever pixmap it holds, so the bar still fills the width after a
    // resize without being drawn again.
    colourBarLabel->setScaledContents(true);
    colourCombo = named(new WrappingComboBox(this), "colourCombo");
    // The order is a contract: the index goes to colourTable, into the settings as colourMap, and
    // is what a controller sends as colorRange. Moving an entry changes the colours behind its
    // name.
    colourCombo->addItems({tr("彩色"), tr("红色"), tr("黄色"), tr("蓝色"), tr("黑色")});
    barGrid->addWidget(colourBarLabel, 0, 0);
    barGrid->addWidget(colourCombo, 0, 1);
    auto *scaleRow = new QHBoxLayout;
    scaleRow->setContentsMargins(5, 5, 2, 2);
    scaleRow->setSpacing(1);
    // Placeholders until showScaleLabels writes the limits of a build.
    maximumLabel = named(new QLabel(QStringLiteral("65535"), this), "maximumLabel");
    middleLabel = named(new QLabel(QStringLiteral("32767"), this), "middleLabel");
    minimumLabel = named(new QLabel(QStringLiteral("0"), this), "minimumLabel");
    scaleRow->addWidget(maximumLabel);
    scaleRow->addStretch();
    scaleRow->addWidget(middleLabel);
    scaleRow->addStretch();
    scaleRow->addWidget(minimumLabel);
    barGrid->addLayout(scaleRow, 1, 0);
    page->addLayout(barGrid);

    preview = new WidgetGrayPreview(QImage());
    preview->setParent(this);
    // The least height at the map's 4:3 width: a narrower side keeps the map's aspect.
    preview->setMinimumSize(240, 180);
    page->addWidget(preview);
    page->addStretch();
}

// The height is raised to at least 1 because scaling to a height of 0 would give an empty image
// and so no bar.
void WidgetGray::drawColourBar(int width, int height)
{
    const QImage bar = colourBar(colourTable).scaled(width, std::max(1, height), Qt::IgnoreAspectRatio,
                                                     Qt::FastTransformation);
    colourBarLabel->setPixmap(QPixmap::fromImage(bar));
}

// Changes the table and the bar only. The map on the preview keeps its colours until the next
// build, which reads the combo's index through settingsFromForm.
void WidgetGray::selectColorFunc(int index)
{
    colourTable = HyperspectralMap::colourTable(index);
    drawColourBar(colourBarLabel->width(), colourBarLabel->height());
}

void WidgetGray::updataCheckedDisplay()
{
    const bool area = areaRadio->isChecked();
    startEdit->setEnabled(area);
    endEdit->setEnabled(area);
    shiftBox->setVisible(!area);
    areaBox->setVisible(area);
    maximumEdit->setEnabled(customRadio->isChecked());
    minimumEdit->setEnabled(customRadio->isChecked());
}

// Text that is not a number reads as 0, so the host is then asked for position 0.
void WidgetGray::gotoShiftFunc()
{
    host->selectPlotPosition(positionEdit->text().toDouble());
}

void WidgetGray::gotoAreaFunc()
{
    host->selectPlotPosition(startEdit->text().toDouble());
}

// Switching a scale radio toggles two buttons, the old one off and the new one on. Ignoring the
// off signal makes the host act once per switch. The labels come last so that they show the map as
// it stands after the host's call.
void WidgetGray::scopeChanged(bool checked)
{
    if (!checked)
        return;
    gotoShiftFunc();
    showScaleLabels();
}

void WidgetGray::scopeAllFunc(bool checked)
{
    scopeChanged(checked);
}

void WidgetGray::scopeAutoFunc(bool checked)
{
    scopeChanged(checked);
}

void WidgetGray::scopeSelfSetFunc(bool checked)
{
    scopeChanged(checked);
}

void WidgetGray::showScaleLabels()
{
    maximumLabel->setText(QString::number(map.scale.maximum));
    middleLabel->setText(QString::number(map.scale.middle));
    minimumLabel->setText(QString::number(map.scale.minimum));
}

// x becomes the position, while the area limits come from their edits. Unreadable text gives 0,
// and the integer fields also read a decimal such as "1.5" as 0.
MapSettings WidgetGray::settingsFromForm(double x) const
{
    MapSettings s;
    s.quantity = peakRadio->isChecked() ? Quantity::PeakIntensity : Quantity::PeakArea;
    s.position = x;
    s.start = startEdit->text().toDouble();
    s.end = endEdit->text().toDouble();
    s.scale = maximiseRadio->isChecked() ? ScaleMode::Maximised
              : autoRadio->isChecked()   ? ScaleMode::Automatic
                                         : ScaleMode::Custom;
    s.customMaximum = maximumEdit->text().toInt();
    s.customMinimum = minimumEdit->text().toInt();
    s.smoothRange = smoothRangeEdit->text().toInt();
    s.smoothLevel = smoothLevelEdit->text().toInt();
    s.colourMap = colourCombo->currentIndex();
    return s;
}

// The old result is dropped before any check, so after a failed build map no longer describes the
// image still on the preview.
bool WidgetGray::buildGrayImage(double x)
{
    map = MapResult();
    // The edit shows six significant digits, 1234.567 as 1234.57, but the build below gets x
    // unrounded.
    positionEdit->setText(QString::number(x, 'g', 6));
    DataSource *store = host->recordStore();
    if (!store || host->currentItemChildCount() < 3)
        return false;
    map = buildMap(*store, host->currentItemId(), settingsFromForm(x));
    // The labels and the grid size are updated even if no image is made; the made check below
    // guards only the preview.
    if (map.valueCount > 0)
        showScaleLabels();
    if (map.rows > 0 && map.columns > 0) {
        imageWidth = map.columns;
        imageHeight = map.rows;
    }
    if (!map.made)
        return false;
    // The ratio must be set before the resize, as the preview's resizeEvent derives its height
    // from it, and the image comes last so that it is scaled to the new size. A map of 30 columns
    // and 40 rows has ratio 0.75, so a preview 300 wide becomes 400 high.
    WidgetGrayPreview::setMapAspectRatio(double(map.columns) / map.rows);
    preview->resize(preview->width(), int(preview->width() / WidgetGrayPreview::mapAspectRatio()));
    preview->setbackground(map.image);
    return true;
}

// All fields are filled before the build because settingsFromForm reads them from the form. A
// display value outside 0 to 2 keeps the current scale mode, and a calcMode other than 1 means
// peak intensity. Clicking a scale radio that was not checked also reaches the host through
// scopeChanged, before the later fields are set.
QImage WidgetGray::renderWithSettings(const MapRenderRequest &request)
{
    switch (request.display) {
    case 0:
        autoRadio->click();
        break;
    case 1:
        maximiseRadio->click();
        break;
    case 2:
        customRadio->click();
        maximumEdit->setText(QString::number(request.customMaxColorValue));
        minimumEdit->setText(QString::number(request.customMinColorValue));
        break;
    default:
        break;
    }
    smoothRangeEdit->setText(QString::number(request.smoothRange));
    smoothLevelEdit->setText(QString::number(request.smoothLevel));
    if (request.calcMode == 1) {
        areaRadio->click();
        startEdit->setText(QString::number(request.startPos));
        endEdit->setText(QString::number(request.endPos));
    } else {
        peakRadio->click();
        positionEdit->setText(QString::number(request.startPos));
    }
    // The controller asked for this colour map; the panel's choice follows it.
    if (request.colorRange >= 0 && request.colorRange < colourCombo->count())
        colourCombo->setCurrentIndex(request.colorRange);
    // A failed build keeps the old preview; clearing it here stops the caller from getting an
    // earlier map as the answer.
    if (!buildGrayImage(request.startPos))
        preview->clearBackground(Qt::black);
    return preview->image().copy();
}

// Turns a left click into a grid cell, shows that cell's value, then plots the spectrum recorded
// there. The value comes from the last build, the spectrum from the host's current item.
void WidgetGray::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The window puts the page's contents in a scroll area: the preview is placed in page coordinates.
    const QRect area(preview->mapTo(this, QPoint(0, 0)), preview->size());
    int row = 0;
    int column = 0;
    if (!cellAt(event->x() - area.x(), event->y() - area.y(), area.width(), area.height(), imageHeight, imageWidth,
                &row, &column))
        return;
    // Values are stored row by row: row 2, column 3 of a map with 10 columns is cell 23. The grid
    // size used by cellAt can be left from an earlier build, so the column is checked against the
    // map held now.
    const int cell = row * map.columns + column;
    if (column >= map.columns || !map.hasValue(cell))
        return;
    valueEdit->setText(QString::number(map.values[cell], 'g', 6));
    if (host->currentItemChildCount() < 3) {
        Prompter::instance()->information(this, tr("问题"), tr("当前选中的光谱不是高光谱"), QMessageBox::Ok);
        return;
    }
    DataSource *store = host->recordStore();
    VisualizePanel *panel = host->currentPlotPanel();
    SpectrumPlotter *plotter = host->spectrumPlotter();
    if (!store || !panel || !plotter)
        return;
    // Groups are numbered from 1 and cells from 0, so the top-left cell asks for "1" and "1". If
    // several records share the point, the first is plotted.
    const QList<QUuid> ids =
        store->getGroupMemberIds(host->currentItemId(), QString::number(row + 1), QString::number(column + 1));
    // Cleared before the lookup, so a point without a usable record leaves an empty plot rather
    // than the previous curve.
    plotter->clearPlot(panel->plotterCanvas());
    const int index = ids.isEmpty() ? -1 : store->indexOfId(ids.first());
    const QList<QVector<double>> xs = store->getXAxisList(-1);
    const QList<QVector<double>> &ys = store->getYDataList(-1);
    if (index < 0 || index >= xs.size() || index >= ys.size())
        return;
    panel->showPreviewCurve(*plotter, store->recordAt(index).value(RecordKey::Name).toString(), xs[index], ys[index]);
}

// Saves the image first, since the CSV path is derived from the name chosen for it. If the CSV
// then fails, the image already written stays.
void WidgetGray::saveImageFunc()
{
    QString cause;
    if (!preview->saveBackground(&cause)) {
        // A cancel writes nothing; a file that could not be written is said so, with the cause.
        if (!preview->filePath().isEmpty())
            Prompter::instance()->information(this, tr("提示"), tr("保存失败") + "\n" + cause, QMessageBox::Ok);
        return;
    }
    if (map.valueCount == 0 || map.columns <= 0)
        return;
    // The values go the same way as the image: a temporary file that replaces the old one whole.
    const QString path = csvPathFor(preview->filePath());
    const QByteArray bytes = csvText(map).toUtf8();
    std::string why;
    if (!ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), bytes.constData(),
                                     std::size_t(bytes.size()), &why)) {
        Prompter::instance()->information(this, tr("提示"), tr("保存失败") + "\n" + QString::fromStdString(why),
                                          QMessageBox::Ok);
        return;
    }
    Prompter::instance()->information(this, tr("提示"), tr("保存成功！"), QMessageBox::Ok);
}
