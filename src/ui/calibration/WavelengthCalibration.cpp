/*
 * Takes the operator from a lamp measurement to coefficients in the device, with the widgets
 * themselves carrying the data between the steps. Measuring fills the table and the plot;
 * generating reads the pixels and standard wavelengths back from the table, so cells edited by
 * hand count in the fit. The fit fills the first four coefficient edits, and writing takes its
 * values from those edits, so typed coefficients can be written without a measurement. Reading the
 * device touches only the value labels and can be done at any time.
 */
#include "ui/calibration/WavelengthCalibration.h"

#include "ui/widgets/ReflowGridLayout.h"
#include "measurement/SessionSpectrometers.h"

#include "app/ConfigManager.h"
#include "calibration/LampLineTables.h"
#include "calibration/MemorySlotGroupWriter.h"
#include "calibration/MemorySlotText.h"
#include "ui/plots/PlotStyle.h"
#include "ui/widgets/Prompter.h"
#include "measurement/SpectrometerModels.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/calibration/WavelengthCalibrationHost.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
const QString LampOverlay = QStringLiteral("wavelength-calibration-lamp");
// Memory slots shown in the device-value labels of the rows BASE … X^4 (slot 20 of row X^5 is
// never read).
constexpr int ShownSlots[] = {1, 2, 3, 4, 19};
// The colours go by the row index from 0, not by the number shown: the row numbered 1 has index 0
// and gets EvenRow.
const QColor OddRow(255, 255, 255);
const QColor EvenRow(255, 255, 221);
const QColor FarDeviation(255, 0, 0);
// The pixel of a pair whose deviation is marked red, kept on its pixel cell.
constexpr int FlaggedPixelRole = Qt::UserRole + 1;

// The item has no owner until setItem hands it to the table, which then deletes it.
QTableWidgetItem *centredItem(const QString &text, const QColor &background)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(background);
    return item;
}

// A cell read as a number in the C locale; empty, missing or other text reads as 0.
double cellNumber(const QTableWidget *table, int row, int column)
{
    // A cell that was never set has no item. That is the normal state of the pixel column after a
    // measurement without peaks.
    const QTableWidgetItem *item = table->item(row, column);
    if (!item)
        return 0.0;
    double value = 0.0;
    return MemorySlotText::toNumber(item->text(), &value) ? value : 0.0;
}
} // namespace

// The buttons are created by buildWidgets, so it has to run before the connections.
WavelengthCalibration::WavelengthCalibration(SessionSpectrometers &spectrometers, WavelengthCalibrationHost &host, QWidget *parent)
    : QWidget(parent), host(host),
      spectrometers(spectrometers)
{
    buildWidgets();
    connect(measureButton, &QPushButton::clicked, this, &WavelengthCalibration::pbAutoCaliSingle_clicked);
    connect(generateButton, &QPushButton::clicked, this, &WavelengthCalibration::pbAutoCaliGenerateCoef_clicked);
    connect(writeButton, &QPushButton::clicked, this, &WavelengthCalibration::writeDevice);
    connect(readButton, &QPushButton::clicked, this, &WavelengthCalibration::readDevice);
}

WavelengthCalibration::~WavelengthCalibration() = default;

void WavelengthCalibration::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("谱峰识别信噪比(800-2000):"), this));

    // Side by side where the side is wide enough, in rows where it is not (a side of the smallest
    // screen, a longer translation): no control is cut or scrolled to.
    auto *controls = new ReflowGridLayout;
    controls->setMaximumColumns(5);
    thresholdEdit = new QLineEdit(QStringLiteral("1500"), this);
    thresholdEdit->setObjectName(QStringLiteral("thresholdEdit"));
    // The minimum width follows the edit's own font: room for six digits rather than a fixed
    // number of pixels.
    thresholdEdit->setMinimumWidth(thresholdEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    controls->addWidget(thresholdEdit);
    lampCombo = new QComboBox(this);
    lampCombo->setObjectName(QStringLiteral("lampCombo"));
    // The position of an entry is the lamp index passed to LampLineTables::lines and lampCaption,
    // so a new or moved entry has to be matched in both.
    lampCombo->addItems({tr("汞氩灯"), QStringLiteral("Argon"), QStringLiteral("Neon"), QStringLiteral("Xenon"),
                         QStringLiteral("Krypton")});
    {
        auto *lampCell = new QHBoxLayout;
        lampCell->addWidget(new QLabel(tr("选择标准光源"), this));
        lampCell->addWidget(lampCombo, 1);
        controls->addLayout(lampCell);
    }
    measureButton = new QPushButton(tr("点击测量"), this);
    measureButton->setObjectName(QStringLiteral("measureButton"));
    controls->addWidget(measureButton);
    generateButton = new QPushButton(tr("生成校准参数"), this);
    generateButton->setObjectName(QStringLiteral("generateButton"));
    controls->addWidget(generateButton);
    layout->addLayout(controls);

    calibrationGroup = new QGroupBox(tr("波长校准"), this);
    auto *groupLayout = new QVBoxLayout(calibrationGroup);
    calibrationTable = new QTableWidget(calibrationGroup);
    calibrationTable->setObjectName(QStringLiteral("calibrationTable"));
    groupLayout->addWidget(calibrationTable);
    layout->addWidget(calibrationGroup, 1);

    auto *grid = new QGridLayout;
    const QString rowNames[CoefficientRows] = {tr("基线BASE:"),         QStringLiteral("X:"),   QStringLiteral("X^2:"),
                                               QStringLiteral("X^3:"), QStringLiteral("X^4:"), QStringLiteral("X^5:"),
                                               QStringLiteral("X^6:")};
    // The row index is the power of the pixel in the polynomial. Rows 0 to 3 are filled by the fit
    // and written to the device; the edits of rows 4 to 6 are neither filled nor read by this
    // page's code.
    for (int row = 0; row < CoefficientRows; ++row) {
        grid->addWidget(new QLabel(rowNames[row], this), row, 0);
        coefficientEdits[row] = new QLineEdit(this);
        coefficientEdits[row]->setObjectName(QStringLiteral("coefficientEdit%1").arg(row));
        grid->addWidget(coefficientEdits[row], row, 1);
        deviceValueLabels[row] = new QLabel(this);
        deviceValueLabels[row]->setObjectName(QStringLiteral("deviceValueLabel%1").arg(row));
        deviceValueLabels[row]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(deviceValueLabels[row], row, 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto *deviceRow = new ReflowGridLayout;
    writeButton = new QPushButton(tr("将参数写入设备"), this);
    writeButton->setObjectName(QStringLiteral("writeButton"));
    deviceRow->addWidget(writeButton);
    readButton = new QPushButton(tr("读取当前光谱仪系数"), this);
    readButton->setObjectName(QStringLiteral("readButton"));
    deviceRow->addWidget(readButton);
    layout->addLayout(deviceRow);
}

// An index outside the five lamps, such as the -1 of a combo box without a selection, gives an
// empty caption.
QString WavelengthCalibration::lampCaption(int lamp) const
{
    switch (lamp) {
    case 0: return tr("汞氩灯标准值nm");
    case 1: return tr("Argon标准值nm");
    case 2: return tr("Neon标准值nm");
    case 3: return tr("Xenon标准值nm");
    case 4: return tr("Krypton标准值nm");
    default: return QString();
    }
}

// Measures the chosen lamp and rebuilds the table from the result. Each run replaces the pairs,
// including pixels typed by hand, while the coefficient edits keep their text until the next
// successful fit.
void WavelengthCalibration::pbAutoCaliSingle_clicked()
{
    // The curve and the peak labels are placed by pixel, so any axis type other than 0 is refused.
    // The return comes before the table is touched, and the previous pairs survive.
    if (ConfigManager::getInstance()->getXAxisType() != 0) {
        Prompter::instance()->warning(this, tr("错误"), tr("请设置图谱X轴为像素"), QMessageBox::Ok);
        return;
    }
    // The table goes by the entry's index, whatever language shows its text.
    const int lamp = lampCombo->currentIndex();
    const QVector<double> lines = LampLineTables::lines(lamp);
    // Clearing removes the header texts along with the cells, so the captions are set again. The
    // column count comes first because labels are applied only to columns that exist.
    calibrationTable->clear();
    calibrationTable->setColumnCount(5);
    calibrationTable->setHorizontalHeaderLabels({tr("谱峰序号"), lampCaption(lamp), tr("预测峰值波长"),
                                                 tr("峰值像素(不参与计算写0，也可手动增加)"), tr("偏差nm")});
    calibrationTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    calibrationTable->verticalHeader()->setVisible(false);
    // clear() keeps the rows themselves. Without this, showMatches would insert its rows above the
    // old ones and leave blank rows at the end.
    calibrationTable->setRowCount(0);

    measurement = spectrometers.models().measureLineLamp(host.selectedDevice());
    // Both results are kept in members because plotMeasurement draws from them. A run that finds
    // no peaks still replaces them but leaves the plot as it was.
    peaks = LineLampCalibration::findLampPeaks(measurement, LineLampCalibration::peakThreshold(thresholdEdit->text()));
    showMatches(LineLampCalibration::pairLines(lines, peaks), !peaks.isEmpty());
    if (!peaks.isEmpty())
        plotMeasurement();
}

// Adds one row per standard line and expects a table without rows. Columns 3 and 1, the pixel and
// the standard wavelength, are the ones the fit reads back later; the others are for the operator.
void WavelengthCalibration::showMatches(const QVector<LineLampCalibration::LineMatch> &lines, bool withPeaks)
{
    for (int m = 0; m < lines.size(); ++m) {
        const QColor rowColour = m % 2 == 1 ? OddRow : EvenRow;
        calibrationTable->insertRow(m);
        calibrationTable->setItem(m, 0, centredItem(QString::number(m + 1), rowColour));
        calibrationTable->setItem(m, 1, centredItem(QString::number(lines[m].standard, 'f', 3), rowColour));
        // Without peaks, only the number and the standard wavelength are set. The missing pixel
        // cells read as 0, so such rows stay out of the fit until a pixel is typed in.
        if (!withPeaks)
            continue;
        const LineLampCalibration::LineMatch &line = lines[m];
        if (line.matched) {
            const bool far = LineLampCalibration::isFarDeviation(line.deviation);
            calibrationTable->setItem(m, 2, centredItem(QString::number(line.predicted, 'f', 4), rowColour));
            QTableWidgetItem *pixelItem = centredItem(QString::number(line.pixel), rowColour);
            // The flag belongs to this pixel: a pixel the operator types instead is not flagged.
            if (far)
                pixelItem->setData(FlaggedPixelRole, line.pixel);
            calibrationTable->setItem(m, 3, pixelItem);
            // Only the deviation cell turns red, but the flag sits on the pixel cell, because that
            // is the cell the operator edits and the fit checks.
            calibrationTable->setItem(m, 4, centredItem(QString::number(line.deviation, 'f', 4), far ? FarDeviation : rowColour));
        } else {
            calibrationTable->setItem(m, 2, centredItem(QString(), rowColour));
            // A pixel of 0 keeps an unmatched line out of the fit; typing a positive pixel brings
            // it in.
            calibrationTable->setItem(m, 3, centredItem(QStringLiteral("0"), rowColour));
            calibrationTable->setItem(m, 4, centredItem(QString(), rowColour));
        }
    }
}

// Replaces the contents of the current plot with the lamp spectrum and labels each peak. Without a
// plotter, a plot or any measured pixels it returns before clearing anything.
void WavelengthCalibration::plotMeasurement()
{
    SpectrumPlotter *plotter = host.spectrumPlotter();
    const QVector<double> &x = measurement.pixels;
    const QVector<double> &y = measurement.spectrum;
    if (!plotter || !plotter->hasPlot() || x.isEmpty())
        return;
    plotter->clearPlot();
    // This has to follow clearPlot, which removes the items, since the host then creates the
    // marker and tracer anew.
    host.resetPlotItems();
    plotter->setXRange(x.first(), x.last());
    const auto range = std::minmax_element(y.constBegin(), y.constEnd());
    const double low = *range.first;
    const double high = *range.second;
    qDebug() << "wavelength calibration: lamp spectrum from" << low << "to" << high;
    // The labels stand above the apexes: the value axis leaves them an eighth of the span.
    const double span = std::max(1.0, high - low);
    // For a spectrum from 1000 to 41000 the span is 40000, so the axis runs from -1000 to 46000. A
    // flat spectrum counts as a span of 1, which keeps the axis from collapsing to zero height.
    plotter->setYRange(low - span / 20.0, high + span / 8.0);
    plotter->setOverlay(LampOverlay, x, y, QPen(QColor(0, 0, 255)), lampCombo->currentText());
    // The peak index serves as the x coordinate and as the pixel number in the text: a peak at
    // 546.0735 nm on pixel 812 is labelled "546.074->Pixel:812".
    for (const PeakRecord &peak : peaks)
        plotter->labelPeak(peak.peakIndex, peak.peakIntensity,
                           QString::number(peak.peakWavelength, 'g', 6) + QStringLiteral("->Pixel:")
                               + QString::number(peak.peakIndex),
                           PlotStyle::PeakLabel::LiftedArrowFromBottom);
    plotter->replot();
}

// Fits the polynomial to the pairs now in the table and puts the coefficients into the edits.
// Pairs whose flag still applies are collected apart, so that the operator can decide about them
// once for the whole set. Nothing is sent to the device.
void WavelengthCalibration::pbAutoCaliGenerateCoef_clicked()
{
    QVector<QPointF> points;
    QVector<QPointF> flagged;
    for (int row = 0; row < calibrationTable->rowCount(); ++row) {
        // Zero, negative, empty and non-numeric pixels all end up here as a value not above 0 and
        // drop the row.
        const double pixel = cellNumber(calibrationTable, row, 3);
        if (pixel <= 0.0)
            continue;
        // The pixel is x and the standard wavelength is y, since the polynomial maps pixel to
        // wavelength.
        const QPointF point(pixel, cellNumber(calibrationTable, row, 1));
        const QTableWidgetItem *item = calibrationTable->item(row, 3);
        const QVariant flag = item ? item->data(FlaggedPixelRole) : QVariant();
        // Editing a cell changes its text but not the stored flag, so the two are compared. If
        // pixel 812 was flagged, typing 813 makes it an ordinary pair, and typing 812 again makes
        // it flagged once more.
        if (flag.isValid() && flag.toDouble() == pixel)
            flagged.append(point);
        else
            points.append(point);
    }
    Prompter *prompter = Prompter::instance();
    // A pair marked red is mostly a line paired with a blended or foreign peak: one such pair
    // bends the whole cubic. It stays in the fit only when the operator says so.
    if (!flagged.isEmpty()) {
        QStringList standards;
        for (const QPointF &p : flagged)
            standards << QString::number(p.y(), 'f', 3);
        const QMessageBox::StandardButton answer = prompter->question(
            this, tr("问题"),
            tr("%1条谱线的偏差超过0.8 nm（标红，可能是重叠的谱峰）：%2 nm。\n是否将其排除，不参与计算？")
                .arg(flagged.size())
                .arg(standards.join(QStringLiteral(", "))),
            QMessageBox::Yes | QMessageBox::No);
        // Yes means exclude; any other answer puts the flagged pairs back into the fit.
        if (answer != QMessageBox::Yes)
            points += flagged;
    }
    // This is reached when no row has a usable pixel, and also when every usable pair was flagged
    // and has just been excluded.
    if (points.isEmpty()) {
        prompter->critical(nullptr, tr("Error"), tr("Can not find pixel."), QMessageBox::Ok);
        return;
    }
    const LineLampCalibration::CubicFit fit = LineLampCalibration::fitCubic(points);
    // A cubic has four unknown coefficients, so fewer than four pairs cannot determine it. The
    // edits keep their earlier text on failure.
    if (!fit.ok) {
        prompter->critical(nullptr, tr("生成校准参数"), tr("At least four pixels are needed."), QMessageBox::Ok);
        return;
    }
    QString report = QStringLiteral("现在立刻写入数据到光谱仪？");
    // Coefficient k goes into edit k, from the constant term to the cubic one, which is the order
    // writeDevice relies on.
    for (int k = 0; k < 4; ++k) {
        const QString text = LineLampCalibration::coefficientText(fit.coefficients[k]);
        coefficientEdits[k]->setText(text);
        report += QStringLiteral("\nC%1= ").arg(k) + text;
    }
    report += QStringLiteral("\nR2= ") + QString::number(fit.rSquared, 'g', 6);
    // The collected text goes to the debug log only; the operator sees just the short message that
    // follows.
    qDebug().noquote() << report;
    prompter->information(nullptr, tr("成功"), tr("计算完成"), QMessageBox::Ok);
}

// Shows the stored coefficients beside the edits for comparison. The device key is taken once, so
// all the labels come from the same spectrometer even if the selection changes.
void WavelengthCalibration::readDevice()
{
    const QString key = host.selectedDevice();
    for (int row = 0; row < int(std::size(ShownSlots)); ++row) {
        // Each slot gets a fresh zeroed buffer, so no bytes of a longer text from the previous
        // slot can remain in it.
        QByteArray buffer(MemorySlotText::ReadBytes, '\0');
        const int count = spectrometers.readMemorySlot(key, ShownSlots[row], reinterpret_cast<uint8_t *>(buffer.data()),
                                                  MemorySlotText::ReadBytes);
        deviceValueLabels[row]->setText(MemorySlotText::decode(buffer, count));
    }
    // Row 5 has no entry in ShownSlots, so its label is set empty instead of read.
    deviceValueLabels[5]->setText(QString());
}

// Writes the first four coefficient edits as one group, after the operator confirms. The texts
// count as they stand, whether they came from the fit or were typed.
void WavelengthCalibration::writeDevice()
{
    Prompter *prompter = Prompter::instance();
    if (prompter->question(this, tr("问题"), tr("确定将新的校准参数写入光谱仪中？写入后将丢失以前的参数，请谨慎操作"),
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QList<QByteArray> buffers;
    // All four texts are converted before the first write. If the last one is not a number, the
    // function returns here with the device unchanged, rather than with a mix of new and old
    // coefficients.
    for (int slot = 0; slot < 4; ++slot) {
        QByteArray buffer;
        if (!MemorySlotText::numberBuffer(coefficientEdits[slot]->text(), &buffer)) {
            prompter->warning(this, tr("错误"), tr("参数写入失败，请重新校准"), QMessageBox::Ok);
            return;
        }
        buffers << buffer;
    }
    MemorySlotGroupWriter writer = spectrometers.models().memorySlotWriter();
    // An unset pause is not passed on, which leaves the writer's own in force.
    if (slotPause)
        writer.setPause(slotPause);
    // The group starts at slot 1, so edit 0 goes to slot 1 and edit 3 to slot 4. Every result
    // other than Written is reported as a failure, and the edits keep their texts for another try.
    if (writer.write(host.selectedDevice(), 1, buffers) != MemorySlotGroupWriter::Written) {
        prompter->warning(this, tr("错误"), tr("参数写入失败，请重新校准"), QMessageBox::Ok);
        return;
    }
    prompter->information(this, tr("成功"), tr("参数写入成功 请重启设备"), QMessageBox::Ok);
}
