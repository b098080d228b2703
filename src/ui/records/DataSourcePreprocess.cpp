// The processing chain applied again to stored records, with the settings panel's choices.
#include "ui/records/DataSourcePanel.h"

#include "app/AppPaths.h"
#include "processing/Baselines.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "fileformats/DelimitedNumberFile.h"
#include "processing/Derivatives.h"
#include "ui/widgets/Prompter.h"
#include "ui/records/RecordPageHost.h"
#include "processing/Smoothing.h"
#include "processing/AutomaticNormalization.h"
#include "processing/SpectrumNormalization.h"
#include "processing/SplineInterpolation.h"
#include "processing/VectorToolbox.h"
#include "processing/YRounding.h"

#include <QDir>
#include <QTreeWidget>

#include <stdexcept>

namespace {
// The excitation wavelength when the device panel gives none.
constexpr double DefaultExcitationNm = 785.0;
using RecordTree::FirstMemberChild;

// Reads a comma-separated file from the application's folder and keeps its first column. A table
// without columns gives an empty list, which fails the length tests in preprocessRecord, so the
// step that wanted the file falls back or is left out.
QVector<double> firstColumn(const QString &name)
{
    const Eigen::MatrixXd table = readDelimitedNumberFile(QDir(AppPaths::applicationDir()).filePath(name), ",");
    QVector<double> column;
    if (table.cols() < 1)
        return column;
    column.reserve(int(table.rows()));
    for (Eigen::Index r = 0; r < table.rows(); ++r)
        column.append(table(r, 0));
    return column;
}

Eigen::VectorXd toEigen(const QVector<double> &v)
{
    return Eigen::Map<const Eigen::VectorXd>(v.constData(), v.size());
}

QVector<double> fromEigen(const Eigen::VectorXd &v)
{
    return QVector<double>(v.data(), v.data() + v.size());
}

QVector<double> map(const QVector<double> &v, const std::function<double(double)> &f)
{
    QVector<double> out(v.size());
    for (int k = 0; k < v.size(); ++k)
        out[k] = f(v[k]);
    return out;
}
} // namespace

// The calibration and correction files of one run.
struct DataSourcePanel::ChainFiles
{
    QVector<double> ramanShifts; // "newWave.txt"
    QVector<double> factors;     // "newIntensity.txt"
};

DataSourcePanel::ChainFiles DataSourcePanel::readChainFiles()
{
    return ChainFiles{firstColumn("newWave.txt"), firstColumn("newIntensity.txt")};
}

// Handles one record by itself: both files are read afresh, and the plot is redrawn only when the
// record was changed. For many records, read the files once and call preprocessRecord.
bool DataSourcePanel::preprocessSpectrum(int i)
{
    const bool done = preprocessRecord(i, readChainFiles());
    if (done)
        viewSelSpectrum();
    return done;
}

// Turns the record's acquisition arrays into new axes and intensities and stores them with one
// setArraysAt at the end. Each return of false comes before that write, so a refused record keeps
// its old arrays.
bool DataSourcePanel::preprocessRecord(int i, const ChainFiles &files)
{
    DataSource *records = store();
    if (i < 0 || i >= records->count())
        return false;
    const QVector<double> WL = records->arraysOf(i).wavelengths;
    const QVector<double> RAW = records->arraysOf(i).rawSpectra;
    QVector<double> DARK = records->arraysOf(i).darkSpectra;
    // A dark spectrum that is missing or of another length counts as zeros, so the subtraction
    // below can index it point by point.
    if (DARK.size() != WL.size())
        DARK = QVector<double>(WL.size(), 0.0);
    if (WL.isEmpty() || RAW.isEmpty())
        return false;
    // Every later step pairs intensities with the wavelength axis.
    if (RAW.size() != WL.size())
        return false;

    QVector<double> Y0 = RAW;
    for (int k = 0; k < Y0.size(); ++k)
        Y0[k] -= DARK[k];
    QVector<double> S0 = RAW;
    QVector<double> D = DARK;

    // Text that is no number converts to 0, so an empty field takes the default too.
    double lambda0 = host->centreWavelengthText().toDouble();
    if (lambda0 < 1.0) {
        host->showNotice(tr("未知的中心波长,将使用'785.0'nm计算."), 500);
        lambda0 = DefaultExcitationNm;
    }
    // 1e7 divided by nanometres gives cm⁻¹. At 785 nm the laser stands at about 12738.9 cm⁻¹;
    // light at 850 nm is about 11764.7 cm⁻¹, a Raman shift of about 974.1.
    const double laser = 1e7 / lambda0;

    QVector<double> lambda;
    QVector<double> shifts;
    // The file's shifts replace the record's own axis only when there is one for each point; the
    // wavelengths are then worked back from them with this laser line. Otherwise the record's
    // wavelengths lead and the shifts follow.
    if (files.ramanShifts.size() == WL.size()) {
        shifts = files.ramanShifts;
        lambda = map(shifts, [laser](double s) { return 1e7 / (laser - s); });
    } else {
        lambda = WL;
        shifts = map(WL, [laser](double l) { return laser - 1e7 / l; });
    }
    QVector<double> wavenumbers = map(lambda, [](double l) { return 1e7 / l; });
    const QVector<double> acquisitionLambda = lambda;

    // At this stage wavenumbers has one value for each point, so equal length keeps the index in
    // range. A list of another length is ignored.
    if (!files.factors.isEmpty() && files.factors.size() == wavenumbers.size()) {
        for (int k = 0; k < Y0.size(); ++k)
            Y0[k] *= files.factors[k];
        S0 = Y0;
    }

    const ProcessingChainSettings chain = host->processingSettings().chain;
    QVector<double> Y = Y0;
    // With autoProcess off the whole block is skipped, rounding included, and the record gets Y0
    // on the axes made above.
    if (chain.autoProcess) {
        if (chain.interpolate) {
            const int axisType = ConfigManager::getInstance()->getXAxisType();
            // x refers to one of the three axes and does not copy it, so the grid and both splines
            // must be worked out before the switch below overwrites that axis.
            const QVector<double> &x = axisType == 1 ? lambda : (axisType == 3 ? wavenumbers : shifts);
            // The wanted range is cut to the measured one, so the spline is not asked for values
            // outside the data: an axis from 200 to 3000 with settings of 100 to 2500 gives the
            // bounds 200 and 2500.
            const double lo = std::max(*std::min_element(x.cbegin(), x.cend()), chain.interpStart);
            const double hi = std::min(*std::max_element(x.cbegin(), x.cend()), chain.interpEnd);
            const Eigen::VectorXd grid = arangeWithStep(lo, hi, chain.interpStep);
            QVector<double> DI;
            QVector<double> SI;
            try {
                DI = fromEigen(cubicSplineInterpolate(toEigen(x), toEigen(D), grid, chain.splineInterpolation));
                SI = fromEigen(cubicSplineInterpolate(toEigen(x), toEigen(S0), grid, chain.splineInterpolation));
            } catch (const std::invalid_argument &) {
                return false;
            }
            if (DI.size() != SI.size())
                return false;
            Y = SI;
            for (int k = 0; k < Y.size(); ++k)
                Y[k] -= DI[k];
            D = DI;
            const QVector<double> g = fromEigen(grid);
            // The grid is in the chosen unit. For types 1 to 3 the other two axes are computed
            // from it point by point, so all three keep the grid's length.
            switch (axisType) {
            case 1:
                lambda = g;
                shifts = map(g, [laser](double v) { return laser - 1e7 / v; });
                wavenumbers = map(g, [](double v) { return 1e7 / v; });
                break;
            case 2:
                shifts = g;
                lambda = map(g, [laser](double v) { return 1e7 / (laser - v); });
                wavenumbers = map(lambda, [](double v) { return 1e7 / v; });
                break;
            case 3:
                wavenumbers = g;
                lambda = map(g, [](double v) { return 1e7 / v; });
                shifts = map(lambda, [laser](double v) { return laser - 1e7 / v; });
                break;
            default:
                lambda.clear();
                shifts.clear();
                wavenumbers.clear();
                break;
            }
        }

        if (chain.baseline) {
            if (chain.baselineMethod == 0)
                Y = fromEigen(computeAirPlsBaseline(toEigen(Y), chain.baselineLambda, int(chain.baselineOrder), 0.1, 0.05));
            else if (chain.baselineMethod == 1)
                Y = fromEigen(computePsalsaBaseline(toEigen(Y), chain.baselineLambda, chain.baselineOrder));
        }

        if (chain.smooth) {
            switch (chain.smoothMethod) {
            case 0:
                Y = fromEigen(whittakerSmooth(toEigen(Y), chain.smoothLambda, int(chain.smoothOrder)));
                break;
            case 1: {
                const int window = int(chain.smoothLambda);
                // Savitzky-Golay needs a centre point, hence an odd window. An even one leaves Y
                // unsmoothed for this record while the chain goes on, and the host is handed an
                // odd number beside it: 6 gives 5, 0 gives 1.
                if (window % 2 != 0) {
                    Y = fromEigen(savitzkyGolaySmooth(toEigen(Y), int(chain.smoothOrder), window));
                } else {
                    Prompter::instance()->information(this, tr("错误"), tr("平滑功能被跳过，因为 lambda 必须为奇数"));
                    host->correctSmoothLambda(QString::number(window > 1 ? window - 1 : window + 1));
                }
                break;
            }
            case 2: {
                const Eigen::VectorXd full = convolve(toEigen(Y), multiSpectrumSmoothingKernel(), "full");
                // A full convolution of n points with k weights has n + k - 1 values. Cutting k /
                // 2 from each end brings an odd kernel back to n, in step with the axis: 100
                // points and 5 weights give 104, less 2 at each end.
                const int trim = int(multiSpectrumSmoothingKernel().size() / 2);
                if (full.size() >= 2 * trim)
                    Y = fromEigen(full.segment(trim, full.size() - 2 * trim));
                break;
            }
            case 3:
                Y = fromEigen(smoothMovingWindow(toEigen(Y), int(chain.smoothLambda)));
                break;
            default:
                break;
            }
        }

        if (chain.derivative) {
            // The derivative is always taken over this run's Raman shifts.
            if (shifts.size() != Y.size())
                return false;
            // A derivativeOrder of 1 differentiates the result a second time; other values stop
            // after this pass.
            Y = fromEigen(computeDerivative(toEigen(shifts), toEigen(Y)));
            if (chain.derivativeOrder == 1)
                Y = fromEigen(computeDerivative(toEigen(shifts), toEigen(Y)));
        }

        if (chain.normalize) {
            if (shifts.size() != Y.size())
                return false;
            QVector<double> x = shifts;
            normalizeAsSet(chain, x, Y);
        }

        int mode = 0;
        // Rounding comes last, so that no step of the chain works on rounded values.
        if (host->exportRounding(&mode))
            applyYRounding(Y, mode);
    }

    // Starting from the stored set carries over the arrays not assigned here. The acquisition
    // arrays read at the top are among them, so a second run begins from the same raw data and not
    // from an earlier result.
    SpectrumArraySet arrays = records->arraysOf(i);
    arrays.processedRamanShifts = shifts;
    arrays.processedWavelengths = lambda.isEmpty() ? acquisitionLambda : lambda;
    arrays.processedWavenumbers = wavenumbers;
    arrays.resampledDarkSpectra = D;
    arrays.resampledSpectra = S0;
    arrays.processedSpectra = Y.isEmpty() ? Y0 : Y;
    records->setArraysAt(i, arrays);
    return true;
}

// An item with more children than FirstMemberChild is a group and stands for its first member that
// the store knows; other items stand for the record of their own id.
int DataSourcePanel::recordIndexOfItem(QTreeWidgetItem *item) const
{
    if (!item)
        return -1;
    DataSource *records = store();
    if (item->childCount() <= FirstMemberChild)
        return records->indexOfId(item->data(0, RecordItemRole::Id).toUuid());
    for (int c = FirstMemberChild; c < item->childCount(); ++c) {
        const int index = records->indexOfId(item->child(c)->data(0, RecordItemRole::Id).toUuid());
        if (index >= 0)
            return index;
    }
    // A group without member records has nothing to process.
    return -1;
}

void DataSourcePanel::preHandlingSingleMenu()
{
    QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return;
    const int i = recordIndexOfItem(item);
    if (i < 0 || i >= store()->count()) {
        host->showNotice(tr("尚未选中任何光谱"), 500);
        return;
    }
    if (preprocessSpectrum(i))
        Prompter::instance()->information(this, tr("Information"), tr("谱图处理完毕"));
    else
        host->showNotice(tr("数据异常,请检查选中的光谱"), 500);
}

void DataSourcePanel::preHandlingAllMenu()
{
    // The files are read once for the whole run, and the plot redrawn once at its end.
    const ChainFiles files = readChainFiles();
    for (int t = 0; t < treeWidget->topLevelItemCount(); ++t) {
        QTreeWidgetItem *item = treeWidget->topLevelItem(t);
        const bool group = item->childCount() > FirstMemberChild;
        const int i = recordIndexOfItem(item);
        if (group && i < 0)
            continue;
        if (i >= store()->count())
            break;
        // The result is dropped on purpose of the loop: a refused record, or a single item whose
        // index is -1, stays as it was and the run goes on.
        preprocessRecord(i, files);
    }
    viewSelSpectrum();
    Prompter::instance()->information(this, tr("信息"), tr("全部谱图处理完毕"));
}
