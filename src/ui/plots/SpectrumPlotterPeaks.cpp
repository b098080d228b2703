// Peak marking on the shown spectrum, peak centres, and the single-peak values of an acquisition.
#include "ui/plots/SpectrumPlotter.h"

#include "app/ConfigManager.h"
#include "ui/plots/PeakMarkingControls.h"
#include "records/PeakMeasurement.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "processing/VectorToolbox.h"
#include "processing/WaveletPeaks.h"

#include <QDebug>
#include "ui/plots/QcpInclude.h"

#include <algorithm>
#include <cmath>

namespace {
// The finder's ridge threshold when peaks are filtered by height instead.
constexpr double HeightFilterThreshold = 1000.0;
constexpr double SpeedOfLight = 299792458.0;
// Time-bandwidth product of a transform-limited Gaussian pulse.
constexpr double TimeBandwidthProduct = 0.441;

void setPositionFields(PeakRecord &peak, int axisType, double left, double centre, double right)
{
    switch (axisType) {
    case 2:
        peak.leftRamanShift = left;
        peak.peakRamanShift = centre;
        peak.rightRamanShift = right;
        break;
    case 0:
        peak.leftIndex = qint32(left);
        peak.peakIndex = qint32(centre);
        peak.rightIndex = qint32(right);
        break;
    case 3:
        peak.leftWavenumber = left;
        peak.peakWavenumber = centre;
        peak.rightWavenumber = right;
        break;
    default:
        peak.leftWavelength = left;
        peak.peakWavelength = centre;
        peak.rightWavelength = right;
        break;
    }
}

// The first point nearest to level before the first maximum (0 when the maximum is first), and
// the first nearest at or after it.
void boundsAtLevel(const QVector<double> &y, int n, int imax, double level, int &left, int &right)
{
    const auto nearest = [&](int from, int to) {
        int best = from;
        double distance = std::fabs(y[from] - level);
        for (int i = from + 1; i < to; ++i) {
            const double d = std::fabs(y[i] - level);
            if (d < distance) {
                distance = d;
                best = i;
            }
        }
        return best;
    };
    left = imax == 0 ? 0 : nearest(0, imax);
    right = nearest(imax, n);
}
// The layer of the peak marks, above the curves of the records and of the live acquisition (a
// live layer made later goes right above the main layer, so under this one).
QCPLayer *marksLayer(QCustomPlot *plot)
{
    constexpr char MarksLayerName[] = "marks";
    if (QCPLayer *layer = plot->layer(MarksLayerName))
        return layer;
    QCPLayer *below = plot->layer("live");
    plot->addLayer(MarksLayerName, below ? below : plot->layer("main"), QCustomPlot::limAbove);
    return plot->layer(MarksLayerName);
}
} // namespace

namespace {
// A peak's label: its x, its y, or both joined by ",".
QString labelText(double x, double y, bool showX, bool showY)
{
    QString text;
    if (showX)
        text = QString::asprintf("%.2f", x);
    if (showY)
        text += (text.isEmpty() ? QString() : QStringLiteral(",")) + QString::asprintf("%.2f", y);
    return text;
}

// The box a label covers on the plot, in pixels, from its corners (they follow its rotation).
QRectF labelBox(const QCPItemText *label)
{
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const QCPItemAnchor *corner : {label->topLeft, label->topRight, label->bottomLeft, label->bottomRight}) {
        const QPointF p = corner->pixelPosition();
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}
} // namespace

QVector<PeakRecord> SpectrumPlotter::markPeaks(QCustomPlot *plot, const QVector<double> &x, const QVector<double> &y,
                                          bool fillTable)
{
    markedX = x;
    markedY = y;
    QVector<PeakRecord> peaks;
    PeakMarkingControls *controls = host ? host->peakControls() : nullptr;
    if (!plot || !controls || !controls->isPeakMarkingChecked())
        return peaks;
    const int n = std::min(x.size(), y.size());
    if (n == 0 || std::none_of(y.cbegin(), y.cbegin() + n, [](double v) { return v > 0; }))
        return peaks;

    bool heightFilter = false;
    double threshold = 0.0;
    double minimumHeight = 0.0;
    if (controls->isSnrSelected()) {
        threshold = controls->snrText().toDouble();
    } else {
        threshold = HeightFilterThreshold;
        heightFilter = true;
        minimumHeight = controls->minPeakText().toDouble();
    }

    const Eigen::VectorXd data = Eigen::Map<const Eigen::VectorXd>(y.constData(), n);
    const CwtPeakList found = findPeaksCwt(data, arange(1, 30), threshold);

    ConfigManager *settings = ConfigManager::getInstance();
    const int axisType = settings->getXAxisType();
    const bool showX = settings->getShowPeakX() == 1;
    const bool showY = settings->getShowPeakY() == 1;
    const bool showLine = settings->getShowPeakLine() == 1;

    // A found peak is marked when its bounds lie on the curve and, with the height filter, it is
    // at least the minimum height; labels, lines and table rows follow the one rule.
    const auto marked = [&](int k) {
        const int i = found.positions[k];
        const int l = found.leftBounds[k];
        const int r = found.rightBounds[k];
        return i >= 0 && i < n && l >= 0 && l < n && r >= 0 && r < n && !(heightFilter && minimumHeight > y[i]);
    };

    QCPLayer *layer = marksLayer(plot);
    // Labels are drawn tallest peak first, and one whose box would overlap a drawn one is left
    // out (its peak keeps its line and its table row): the main peaks stay readable.
    QVector<int> order;
    for (int k = 0; k < found.size(); ++k)
        order << k;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int ia = found.positions[a];
        const int ib = found.positions[b];
        const double ya = ia >= 0 && ia < n ? y[ia] : -1e300;
        const double yb = ib >= 0 && ib < n ? y[ib] : -1e300;
        return ya > yb;
    });
    {
        // A plot not laid out yet has no pixels to judge overlaps by: every label is kept.
        const bool laidOut = plot->axisRect() && plot->axisRect()->width() > 1 && plot->axisRect()->height() > 1;
        QList<QRectF> drawn;
        for (int k : order) {
            if (!marked(k))
                continue;
            const int i = found.positions[k];
            const QString text = labelText(x[i], y[i], showX, showY);
            auto *label = new QCPItemText(plot);
            label->setLayer(layer);
            label->setRotation(90);
            label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
            const double pixelY = plot->yAxis->coordToPixel(y[i]);
            label->position->setCoords(QPointF(x[i], plot->yAxis->pixelToCoord(double(int(pixelY)))));
            label->setText(text);
            if (text.isEmpty())
                continue; // draws nothing, covers nothing
            QRectF box = labelBox(label);
            // A label that would run past the top of the plot (the tallest peaks) stands lower,
            // beside its peak, so that it is read whole.
            if (laidOut && box.top() < plot->axisRect()->top()) {
                const double lowered = double(int(pixelY)) + (plot->axisRect()->top() - box.top());
                label->position->setCoords(QPointF(x[i], plot->yAxis->pixelToCoord(lowered)));
                box = labelBox(label);
            }
            if (laidOut && std::any_of(drawn.cbegin(), drawn.cend(), [&](const QRectF &d) { return d.intersects(box); }))
                plot->removeItem(label);
            else
                drawn << box;
        }
    }

    for (int k = 0; k < found.size(); ++k) {
        if (!marked(k))
            continue;
        const int i = found.positions[k];
        const int l = found.leftBounds[k];
        const int r = found.rightBounds[k];

        if (fillTable) {
            PeakRecord peak;
            peak.leftIndex = l;
            peak.peakIndex = i;
            peak.rightIndex = r;
            peak.leftIntensity = y[l];
            peak.peakIntensity = y[i];
            peak.rightIntensity = y[r];
            setPositionFields(peak, axisType, x[l], x[i], x[r]);
            fitLorentzPeak(x, y, peak);
            computePeakCentres(peak);
            peaks.append(peak);
        }

        if (showLine) {
            auto *line = new QCPItemLine(plot);
            line->setLayer(layer);
            line->start->setCoords(x[i], y[i]);
            line->end->setCoords(x[i], 0);
            line->setPen(QPen(QColor(255, 0, 0)));
        }
    }

    plot->replot(QCustomPlot::rpRefreshHint);
    if (fillTable)
        controls->updatePeakTable(peaks);
    return peaks;
}

void SpectrumPlotter::computePeakCentres(PeakRecord &peak)
{
    const int n = std::min(markedX.size(), markedY.size());
    const int l = peak.leftIndex;
    const int p = peak.peakIndex;
    const int r = peak.rightIndex;
    if (l < 0 || p < l || r < p || r >= n)
        return;
    QVector<double> XL, YL, XR, YR;
    resampleToStep(markedX.mid(l, p - l + 1), markedY.mid(l, p - l + 1), XL, YL);
    resampleToStep(markedX.mid(p, r - p + 1), markedY.mid(p, r - p + 1), XR, YR);
    if (YL.isEmpty() || YR.isEmpty())
        return;

    const double h = (peak.peakIntensity - peak.leftIntensity) / 2 + peak.leftIntensity;
    const auto nearestToHalf = [h](const QVector<double> &values) {
        int best = 0;
        for (int j = 1; j < values.size(); ++j) {
            if (std::fabs(h - values[j]) < std::fabs(h - values[best]))
                best = j;
        }
        return best;
    };
    peak.centre = (XL[nearestToHalf(YL)] + XR[nearestToHalf(YR)]) / 2;

    // The lowest tenth of each flank's points is left out of the centroid.
    double weighted = 0.0;
    double sum = 0.0;
    for (int j = int(std::floor(0.1 * YL.size())); j < YL.size(); ++j) {
        weighted += YL[j] * XL[j];
        sum += YL[j];
    }
    for (int k = int(std::floor(0.1 * YR.size())); k < YR.size(); ++k) {
        weighted += YR[k] * XR[k];
        sum += YR[k];
    }
    peak.centroid = weighted / sum;
}

void SpectrumPlotter::computeFwhm(const QVector<double> &x, const QVector<double> &y)
{
    PeakMarkingControls *controls = host ? host->peakControls() : nullptr;
    if (!controls || !controls->isDynamicPeakChecked())
        return;
    // Nothing can be measured without a value for every x.
    if (x.isEmpty() || y.size() < x.size())
        return;
    const int n = x.size();
    const QVector<double> ys = y.mid(0, n);

    const double centroid = peakCentroidAboveFifth(ys, x);
    const int imax = int(std::max_element(ys.cbegin(), ys.cend()) - ys.cbegin());
    const int imin = int(std::min_element(ys.cbegin(), ys.cend()) - ys.cbegin());
    const double top = ys[imax];
    const double bottom = ys[imin];
    int left = 0, right = 0;
    boundsAtLevel(ys, n, imax, bottom + (top - bottom) / 2, left, right);
    qDebug() << x[left] << "   " << x[right];
    // Negative on a decreasing axis, as the samples run.
    const double fwhm = x[right] - x[left];
    boundsAtLevel(ys, n, imax, bottom + 0.1 * (top - bottom), left, right);
    const double width10 = x[right] - x[left];
    const double fs = TimeBandwidthProduct * centroid * centroid / (fwhm * 1e-6 * SpeedOfLight);
    controls->showDynamicPeakInfo(centroid, x[imax], top, fwhm, width10, fs);
}

PeakMarkingControls::~PeakMarkingControls() = default;
