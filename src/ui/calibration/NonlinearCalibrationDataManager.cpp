/*
 * Runs the nonlinearity calibration of a spectrometer from one page: a sweep of integration times
 * under a deuterium or tungsten lamp, a polynomial fit per pixel, a check of the fit, and output
 * to a file or to the device's memory slots. The sweep fills the shared calibration data, the fit
 * turns it into coefficients and fills the table, and verification adds the linearity columns and
 * draws the plots. Saving and writing to the device read the table back, so they need a fit first.
 * The page is disabled while a sweep or a fit runs, which keeps a second one from changing the
 * shared data meanwhile.
 */
#include "ui/calibration/NonlinearCalibrationDataManager.h"

#include "ui/widgets/ReflowGridLayout.h"
#include "measurement/SessionSpectrometers.h"

#include "ui/plots/PlotStyle.h"
#include "ui/plots/SpectrumPlotter.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "calibration/MemorySlotGroupWriter.h"
#include "ui/calibration/NonlinearCalibrationHost.h"
#include "calibration/nonlinear/NonlinearCalibrationStore.h"
#include "ui/widgets/Prompter.h"
#include "measurement/SpectrometerModels.h"
#include "app/WaitProcessingEvents.h"
#include "ui/widgets/WaitingSpinner.h"
#include "ui/widgets/TableCellFont.h"
#include "ui/widgets/WrappingHeaderView.h"

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPair>
#include <QPen>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <climits>
#include <initializer_list>

namespace {
// The context menu's action is recognised by this object name and not by its text, which changes
// with the interface language.
const QString WriteActionName = QStringLiteral("writeToDeviceAction");

// The sweep's fields per row of the form.
constexpr int FieldsPerRow = 3;

// The range is set because a QDoubleSpinBox stops at 99.99 by default, too low for wavelengths in
// nm or long integration times. The default two decimals stay, so input is rounded to 0.01.
QDoubleSpinBox *numberField(const QString &name, QWidget *parent)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, INT_MAX);
    return spin;
}

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QCustomPlot *plot(const QString &name, const QString &xLabel, QWidget *parent)
{
    // One of the page's own small plots, set up as every plot that is not a spectrum plot.
    auto *p = new QCustomPlot(parent);
    p->setObjectName(name);
    PlotStyle::apply(p, {PlotStyle::AllInteractions, false, {xLabel}, {}});
    return p;
}

// From min(0, lowest) to max(0, highest), widened by an eighth of that span on both sides.
QCPRange widenedRange(const QVector<double> &values)
{
    // Both bounds start at 0, so zero is inside the range even when the values are all on one side
    // of it. Values 2 and 8 give low 0, high 8, margin 1 and the range -1 to 9. With no values, or
    // zeros alone, the range has no width, and a QCustomPlot axis ignores such a range and keeps
    // the one it had.
    double low = 0.0;
    double high = 0.0;
    for (double v : values) {
        // The running bound is the first argument on purpose: a comparison with NaN is false, so
        // std::min and std::max then return the bound and a NaN value is skipped. Swapped
        // arguments would let it through.
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const double margin = (high - low) / 8.0;
    return QCPRange(low - margin, high + margin);
}

// Looks at the two ends alone, so the values must be sorted for the range to cover them;
// descending order works too, since QCPRange swaps its bounds. An empty list gives 0 to 1, a range
// the axis accepts.
QCPRange firstToLast(const QVector<double> &values)
{
    return values.isEmpty() ? QCPRange(0, 1) : QCPRange(values.first(), values.last());
}

// A number's power of ten ("e-05") shown on a line below its digits: the cell is half as wide,
// and its text, its tip and the file keep the number whole.
class ExponentBelowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes the painted text alone; the item's own text stays on one line, so cellText and
    // fileCellText read back a number that can be parsed.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        QString text = QStyledItemDelegate::displayText(value, locale);
        // The search starts at the second character and the character before the "e" must be a
        // digit, so ordinary words are left whole. In "-1.23457e-05" the "e" is at index 8 after
        // the digit 7, and the cell shows "-1.23457" above "e-05".
        const int exponent = text.indexOf(QLatin1Char('e'), 1);
        if (exponent > 0 && text.at(exponent - 1).isDigit())
            text.insert(exponent, QChar::LineSeparator);
        return text;
    }
};

// A cell that was never filled has no item and reads as empty text, as does a row outside the
// table.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// The fit's full-precision value while the cell still shows it; what the operator typed once
// the cell was edited.
QString fileCellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    if (!item)
        return QString();
    // Calibrations stores the full number under Qt::UserRole. An item without it gives an empty
    // string here, and the shown text is used.
    const QString full = item->data(Qt::UserRole).toString();
    // Formats the stored value the way the cell was formatted and compares the two texts. Equal
    // texts mean the cell still shows the fit's value; a different text means it was replaced, and
    // the stored value no longer applies.
    if (!full.isEmpty() && item->text() == NonlinearCalibration::number(full.toDouble()))
        return full;
    return item->text();
}
} // namespace

NonlinearCalibrationDataManager::NonlinearCalibrationDataManager(SessionSpectrometers &spectrometers, NonlinearCalibrationHost &host, QWidget *parent)
    : QWidget(parent), host(host), curves(std::make_unique<SpectrumPlotter>(nullptr, nullptr)),
      spectrometers(spectrometers)
{
    // Must come before the connections, which need the buttons and the table to exist.
    buildWidgets();
    // Both lamps run the one sweep; it tells them apart by the button that sent the click.
    connect(deuteriumButton, &QPushButton::clicked, this, &NonlinearCalibrationDataManager::dataCollect);
    connect(tungstenButton, &QPushButton::clicked, this, &NonlinearCalibrationDataManager::dataCollect);
    connect(calibrateButton, &QPushButton::clicked, this, &NonlinearCalibrationDataManager::Calibrations);
    connect(saveButton, &QPushButton::clicked, this, &NonlinearCalibrationDataManager::SaveDataTotxt);
    connect(verifyButton, &QPushButton::clicked, this, &NonlinearCalibrationDataManager::Verification);
    connect(clearButton, &QPushButton::clicked, this, &NonlinearCalibrationDataManager::clearDataF);
    connect(queryButton, &QPushButton::clicked, this, &NonlinearCalibrationDataManager::checkWaveforData);
    // The table emits this signal because buildWidgets sets its context menu policy to
    // Qt::CustomContextMenu; under the default policy it would not.
    connect(coefficientTable, &QWidget::customContextMenuRequested, this,
            &NonlinearCalibrationDataManager::ondataCablibContextMenuRequested);
}

// Defined here, where SpectrumPlotter is a complete type, because destroying the unique_ptr that
// holds the plotter needs its destructor. The widgets are deleted by their Qt parents.
NonlinearCalibrationDataManager::~NonlinearCalibrationDataManager() = default;

// Creates the controls from top to bottom and leaves their signals to the constructor. Each widget
// gets a parent that deletes it, so the member pointers own nothing.
void NonlinearCalibrationDataManager::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    // The sweep's fields and buttons reflow into the rows the plot tab's width holds (three
    // fields and six buttons a row where it is wide): none is cut or behind a sideways scroll,
    // and the page never widens the window beyond the screen.
    auto *controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("sweepControls"));
    auto *controlsLayout = new QVBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);

    auto *fields = new ReflowGridLayout;
    fields->setMaximumColumns(FieldsPerRow);
    splitSpin = numberField(QStringLiteral("splitSpin"), this);
    startSpin = numberField(QStringLiteral("startSpin"), this);
    endSpin = numberField(QStringLiteral("endSpin"), this);
    stepSpin = numberField(QStringLiteral("stepSpin"), this);
    averageSpin = new QSpinBox(this);
    averageSpin->setObjectName(QStringLiteral("averageSpin"));
    averageSpin->setRange(1, INT_MAX);
    const QList<QPair<QString, QWidget *>> row = {
        {tr("分割波长nm:"), splitSpin}, {tr("起始积分时间ms:"), startSpin}, {tr("结束积分时间ms:"), endSpin},
        {tr("时间增量ms:"), stepSpin},  {tr("平均次数:"), averageSpin},
    };
    for (const auto &field : row) {
        auto *cell = new QHBoxLayout;
        cell->addWidget(new QLabel(field.first, this));
        cell->addWidget(field.second, 1);
        fields->addLayout(cell);
    }
    controlsLayout->addLayout(fields);

    auto *buttons = new ReflowGridLayout;
    buttons->setMaximumColumns(6);
    deuteriumButton = button(tr("采集氘灯光谱数据"), QStringLiteral("deuteriumButton"), this);
    tungstenButton = button(tr("采集钨灯灯光谱数据"), QStringLiteral("tungstenButton"), this);
    calibrateButton = button(tr("生成校准数据"), QStringLiteral("calibrateButton"), this);
    saveButton = button(tr("保存数据"), QStringLiteral("saveButton"), this);
    verifyButton = button(tr("验证"), QStringLiteral("verifyButton"), this);
    clearButton = button(tr("清理数据"), QStringLiteral("clearButton"), this);
    for (QPushButton *b : {deuteriumButton, tungstenButton, calibrateButton, saveButton, verifyButton, clearButton})
        buttons->addWidget(b);
    // Verifying needs a fit.
    verifyButton->setEnabled(false);
    controlsLayout->addLayout(buttons);
    fitProgress = new QProgressBar(this);
    fitProgress->setObjectName(QStringLiteral("fitProgress"));
    fitProgress->setVisible(false);
    // The bar's place is kept while it is hidden, so the page does not jump when a fit starts.
    QSizePolicy keepPlace = fitProgress->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    fitProgress->setSizePolicy(keepPlace);
    controlsLayout->addWidget(fitProgress);
    fitSummary = new QLabel(this);
    fitSummary->setObjectName(QStringLiteral("fitSummaryLabel"));
    fitSummary->setWordWrap(true);
    controlsLayout->addWidget(fitSummary);

    // As tall as its rows at the page's width, no taller.
    QSizePolicy controlsPolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    controlsPolicy.setHeightForWidth(true);
    controls->setSizePolicy(controlsPolicy);
    layout->addWidget(controls);

    coefficientTable = new QTableWidget(0, ColumnCount, this);
    coefficientTable->setObjectName(QStringLiteral("coefficientTable"));
    // The labels follow the column order the rest of the class relies on: wavelength first, then
    // the powers from X^7 down to X^0, then the linearity before and after correction. A column
    // added or moved here has to be moved in the column constants as well.
    coefficientTable->setHorizontalHeaderLabels({tr("波长"), QStringLiteral("X^7"), QStringLiteral("X^6"),
                                                 QStringLiteral("X^5"), QStringLiteral("X^4"), QStringLiteral("X^3"),
                                                 QStringLiteral("X^2"), QStringLiteral("X^1"), QStringLiteral("X^0"),
                                                 tr("原始线性度"), tr("校准后线性度")});
    // The view opens no editor of its own, so a cell's text changes through code alone, such as
    // Calibrations and Verification.
    coefficientTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    coefficientTable->setSelectionMode(QAbstractItemView::SingleSelection);
    coefficientTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Eleven columns of numbers such as "-1.23457e-05" on one line need about twice the plot
    // tab's width: each number keeps its six digits, its power of ten on a second line, in the
    // narrow face of the program's tables, and the columns share the tab's width.
    coefficientTable->setFont(tableCellFont(8));
    // The table does not take ownership of a delegate, so the table is given as its parent to have
    // it deleted.
    coefficientTable->setItemDelegate(new ExponentBelowDelegate(coefficientTable));
    coefficientTable->setWordWrap(true);
    coefficientTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Room for two lines of text, the digits and the power of ten below them, plus 6 pixels. The
    // row heights are fixed, so filling thousands of rows does not measure each one.
    coefficientTable->verticalHeader()->setDefaultSectionSize(
        2 * QFontMetrics(coefficientTable->font()).lineSpacing() + 6);
    WrappingHeaderView::install(coefficientTable)->setFillsWidth(true);
    coefficientTable->setContextMenuPolicy(Qt::CustomContextMenu);

    // The verification and linearity curves run over the pixels' wavelengths, the response over
    // the counts; the titles speak the interface's language.
    verificationPlot = plot(QStringLiteral("verificationPlot"), tr("波长(nm)"), this);
    linearityPlot = plot(QStringLiteral("linearityPlot"), tr("波长(nm)"), this);
    linearityPlot->legend->setVisible(true);
    responsePlot = plot(QStringLiteral("responsePlot"), tr("强度"), this);

    auto *queryPane = new QWidget(this);
    auto *queryLayout = new QVBoxLayout(queryPane);
    queryLayout->setContentsMargins(0, 0, 0, 0);
    auto *queryRow = new QHBoxLayout;
    queryRow->addWidget(new QLabel(tr("输入波长:"), queryPane));
    querySpin = numberField(QStringLiteral("querySpin"), queryPane);
    queryRow->addWidget(querySpin, 1);
    queryButton = button(tr("查询"), QStringLiteral("queryButton"), queryPane);
    queryRow->addWidget(queryButton);
    queryLayout->addLayout(queryRow);
    queryLayout->addWidget(responsePlot, 1);

    lowerSplitter = new QSplitter(Qt::Horizontal, this);
    lowerSplitter->setObjectName(QStringLiteral("lowerSplitter"));
    lowerSplitter->addWidget(linearityPlot);
    lowerSplitter->addWidget(queryPane);
    // Stretch factors are weights against each other, not pixels or a fixed split; the operator
    // can still drag the handles.
    lowerSplitter->setStretchFactor(0, 85);
    lowerSplitter->setStretchFactor(1, 15);

    mainSplitter = new QSplitter(Qt::Vertical, this);
    mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    mainSplitter->addWidget(coefficientTable);
    mainSplitter->addWidget(verificationPlot);
    mainSplitter->addWidget(lowerSplitter);
    mainSplitter->setStretchFactor(0, 10);
    mainSplitter->setStretchFactor(1, 50);
    mainSplitter->setStretchFactor(2, 40);
    layout->addWidget(mainSplitter, 1);

    // The spinner is in no layout, since it floats over the page; placeSpinner has to position it.
    spinner = new WaitingSpinner(this);
    spinner->setObjectName(QStringLiteral("sweepSpinner"));
    spinner->numberOfLines = 12;
    spinner->color = QColor(81, 4, 71);
}

// No layout moves the spinner, so it is centred again whenever the page changes size.
void NonlinearCalibrationDataManager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSpinner();
}

// Centres the spinner: on a page 800 wide, a spinner 50 wide goes to x = 375. Raising it keeps it
// above the plots and the table, which are its siblings. Until buildWidgets has created it there
// is nothing to place.
void NonlinearCalibrationDataManager::placeSpinner()
{
    if (!spinner)
        return;
    spinner->move((width() - spinner->width()) / 2, (height() - spinner->height()) / 2);
    spinner->raise();
}

// Runs one sweep for the lamp whose button was clicked and reports how it ended. The results go
// into the shared data, where Calibrations picks them up; the table and the plots are not touched
// here.
void NonlinearCalibrationDataManager::dataCollect()
{
    NonlinearCalibration::SweepParameters parameters;
    parameters.splitNm = splitSpin->value();
    parameters.startMs = startSpin->value();
    parameters.endMs = endSpin->value();
    parameters.stepMs = stepSpin->value();
    parameters.average = averageSpin->value();
    Prompter *prompter = Prompter::instance();
    // Checked before the spinner starts and the page is disabled, so this early return has nothing
    // to undo.
    if (!NonlinearCalibration::parametersValid(parameters)) {
        prompter->warning(this, tr("警告"), tr("未输入数据或 数据输入错误"), QMessageBox::Ok);
        return;
    }
    // Whatever is not the tungsten button counts as deuterium, including a direct call that has no
    // sender.
    const NonlinearCalibration::Lamp lamp =
        sender() == tungstenButton ? NonlinearCalibration::Tungsten : NonlinearCalibration::Deuterium;
    placeSpinner();
    spinner->start();
    // Disables the whole page, so none of its buttons can start a sweep, a fit or a clearing of
    // the data this sweep is working on, even if events are handled meanwhile.
    setEnabled(false);
    const NonlinearCalibration::SweepEnd end =
        spectrometers.models().sweepNonlinear(data, host.selectedDevice(), lamp, parameters);
    spinner->stop();
    // The cases end in break and not in return, because the page is enabled again after the
    // switch; a return in here would leave it disabled.
    switch (end) {
    case NonlinearCalibration::DeuteriumCollected:
        prompter->information(this, tr("成功"), tr("氘灯数据采集成功"), QMessageBox::Ok);
        break;
    case NonlinearCalibration::TungstenCollected:
        prompter->information(this, tr("成功"), tr("钨灯数据采集成功"), QMessageBox::Ok);
        break;
    case NonlinearCalibration::Refused:
        prompter->warning(this, tr("警告"), tr("未输入数据或 数据输入错误"), QMessageBox::Ok);
        break;
    case NonlinearCalibration::Recollect:
    case NonlinearCalibration::NoDevice:
        prompter->warning(this, tr("错误！"), tr("请重新采集光谱"), QMessageBox::Ok);
        break;
    }
    setEnabled(true);
}

// Discards the sweep data and everything derived from it. The table decides just the closing
// warning: the data, plots and fields are already cleared by then, whether or not there were
// coefficients.
void NonlinearCalibrationDataManager::clearDataF()
{
    data.clear();
    fitSummary->clear();
    for (QCustomPlot *p : {verificationPlot, linearityPlot, responsePlot}) {
        p->clearGraphs();
        p->replot();
    }
    // The element type is spelled out because the list mixes QDoubleSpinBox and QSpinBox pointers,
    // from which no common type can be deduced. clear() empties the shown text, and
    // checkWaveforData tests the text of querySpin for that.
    for (QAbstractSpinBox *spin : std::initializer_list<QAbstractSpinBox *>{splitSpin, startSpin, endSpin, stepSpin,
                                                                            averageSpin, querySpin})
        spin->clear();
    // The fit is gone with the data, so verification stays off until Calibrations has run again.
    verifyButton->setEnabled(false);
    if (coefficientTable->rowCount() > 0) {
        coefficientTable->clearContents();
        coefficientTable->setRowCount(0);
    } else {
        Prompter::instance()->warning(this, tr("错误！"), tr("没有校准数据"), QMessageBox::Ok);
    }
}

void NonlinearCalibrationDataManager::Calibrations()
{
    if (data.pixelCount <= 0) {
        Prompter::instance()->warning(this, tr("错误！"), tr("请先采集光谱数据"), QMessageBox::Ok);
        return;
    }
    // Thousands of pixels take seconds to fit: the fit works on a copy in a thread of its own
    // while this thread keeps the window alive and moves the bar; the page stays disabled so
    // nothing starts a sweep or a second fit meanwhile.
    NonlinearCalibration work = data;
    // A progress figure for the bar and nothing else. No other data is read on the strength of it,
    // so relaxed ordering is enough.
    std::atomic<int> fitted {0};
    std::atomic<bool> done {false};
    // The thread holds references to locals of this function. The loop and wait() below keep them
    // alive until it has ended; a return in between would leave it working on destroyed objects.
    // This thread does not read the copy before wait() has returned.
    QThread *fit = QThread::create([&work, &fitted, &done] {
        // The callback runs in the fit's thread, where widgets must not be touched, so it stores
        // the count and the loop below moves the bar.
        work.calibrate([&fitted](int n) { fitted.store(n, std::memory_order_relaxed); });
        done.store(true);
    });
    fitProgress->setRange(0, data.pixelCount);
    fitProgress->setValue(0);
    fitProgress->setVisible(true);
    setEnabled(false);
    fit->start();
    // At least one pass, so what the window queued meanwhile runs with the bar shown.
    do {
        // Waits at least 1 ms per pass, even where FixedWaits::ms gives 0, so the loop does not
        // spin without a pause.
        waitProcessingEvents(std::max(1, FixedWaits::ms(20)));
        fitProgress->setValue(fitted.load(std::memory_order_relaxed));
    } while (!done.load());
    // The done flag is set inside the thread's function, shortly before the thread itself ends.
    // Deleting a QThread that is still running aborts the program, so wait() has to come first.
    fit->wait();
    delete fit;
    // The shared data is replaced in one step after the fit has finished; until then it holds the
    // sweep as it was.
    data = std::move(work);
    fitProgress->setValue(data.pixelCount);
    fitProgress->setVisible(false);
    setEnabled(true);
    // Painting is held back while the cells are filled, ten or so per pixel over thousands of
    // pixels, and done once at the end.
    coefficientTable->setUpdatesEnabled(false);
    // Also removes the linearity columns of an earlier verification, which would otherwise stand
    // beside coefficients they do not belong to.
    coefficientTable->clearContents();
    coefficientTable->setRowCount(data.pixelCount);
    for (int p = 0; p < data.pixelCount; ++p) {
        coefficientTable->setItem(p, WavelengthColumn,
                                  new QTableWidgetItem(NonlinearCalibration::number(data.wavelengths.value(p))));
        const QVector<double> &c = data.coefficients[p];
        for (int column = FirstCoefficientColumn; column <= LastCoefficientColumn; ++column) {
            // The fit stores the coefficients by rising power, the table shows them by falling
            // power, so the index is reversed. With X^7 in column 1 and X^0 in column 8, column 3
            // takes entry 8 - 3 = 5, the X^5 coefficient. An entry that is absent reads as 0.
            const double value = c.value(LastCoefficientColumn - column);
            auto *item = new QTableWidgetItem(NonlinearCalibration::number(value));
            // The cell shows six digits; the file takes the fit's own value.
            item->setData(Qt::UserRole, NonlinearCalibration::fileNumber(value));
            item->setToolTip(NonlinearCalibration::fileNumber(value));
            coefficientTable->setItem(p, column, item);
        }
    }
    coefficientTable->setUpdatesEnabled(true);
    const int rejected = int(data.rejectedPixels.size());
    // What remains after the two uncorrected groups: of 2048 pixels with 5 rejected and 3 without
    // a unique fit, 2040 are corrected. This holds as long as no pixel is counted in both groups.
    const int corrected = data.pixelCount - rejected - data.identityPixels;
    fitSummary->setText(tr("%1 个像素已校正；%2 个像素的拟合未通过验证、%3 个像素无唯一拟合，保持未校正")
                            .arg(corrected)
                            .arg(rejected)
                            .arg(data.identityPixels));
    verifyButton->setEnabled(true);
}

// Has the data compute the ratios and linearities, which the two draw methods and the last two
// columns then read. If verify() returns false, the table and plots keep what they showed.
void NonlinearCalibrationDataManager::Verification()
{
    if (!data.verify())
        return;
    drawVerification();
    coefficientTable->setUpdatesEnabled(false);
    // Bounded by the table as well, because a sweep made after the fit can change the pixel count
    // while the table keeps its old rows.
    for (int p = 0; p < data.pixelCount && p < coefficientTable->rowCount(); ++p) {
        coefficientTable->setItem(p, UncorrectedColumn,
                                  new QTableWidgetItem(NonlinearCalibration::number(data.uncorrectedLinearities[p])));
        coefficientTable->setItem(p, CorrectedColumn,
                                  new QTableWidgetItem(NonlinearCalibration::number(data.correctedLinearities[p])));
    }
    coefficientTable->setUpdatesEnabled(true);
    drawLinearity();
}

// Draws two clouds of points per integration time, the corrected ratios in blue and the
// uncorrected in red, over the wavelengths of that step.
void NonlinearCalibrationDataManager::drawVerification()
{
    verificationPlot->clearGraphs();
    // Only the steps that were verified have ratios; later entries of the time list have none.
    const int steps = std::min({int(data.integrationTimes.size()), int(data.correctedRatiosByStep.size()),
                                int(data.uncorrectedRatiosByStep.size())});
    for (int r = 0; r < steps; ++r) {
        const QVector<double> x = data.stepWavelengths.value(r);
        const QVector<double> *series[] = {&data.correctedRatiosByStep[r], &data.uncorrectedRatiosByStep[r]};
        const QColor colours[] = {Qt::blue, Qt::red};
        const QString names[] = {tr("校准后"), tr("原始")};
        for (int k = 0; k < 2; ++k) {
            // The shorter of the two lengths, so each point has both coordinates; a step without
            // wavelengths gives an empty series.
            const int n = std::min(x.size(), series[k]->size());
            PlotStyle::Curve style;
            style.colour = colours[k];
            style.pointShape = QCPScatterStyle::ssCross;
            style.pointSize = 1;
            style.line = false;
            // One legend entry per kind: the first step's.
            style.name = r == 0 ? names[k] : QString();
            // The key joins kind and step, so "1 3" is the uncorrected series of step 3 and no two
            // series share a key.
            curves->setOverlay(verificationPlot, QStringLiteral("%1 %2").arg(k).arg(r), x.mid(0, n),
                               series[k]->mid(0, n), style);
        }
    }
    // The scale comes from the uncorrected ratios of the first step alone; points of other steps
    // beyond it fall outside the view.
    verificationPlot->yAxis->setRange(widenedRange(data.uncorrectedRatiosByStep.value(0)));
    verificationPlot->xAxis->setRange(firstToLast(data.wavelengths));
    verificationPlot->replot();
}

void NonlinearCalibrationDataManager::drawLinearity()
{
    linearityPlot->clearGraphs();
    PlotStyle::Curve style;
    style.colour = Qt::blue;
    style.name = tr("校准后");
    // The wavelengths are cut to the number of linearities, so a longer wavelength list does not
    // leave points without a value.
    curves->setOverlay(linearityPlot, QStringLiteral("corrected"),
                       data.wavelengths.mid(0, data.correctedLinearities.size()), data.correctedLinearities, style);
    style.colour = Qt::red;
    style.name = tr("原始");
    curves->setOverlay(linearityPlot, QStringLiteral("uncorrected"),
                       data.wavelengths.mid(0, data.uncorrectedLinearities.size()), data.uncorrectedLinearities,
                       style);
    // Scaled to the corrected curve, so its detail stays readable; an uncorrected curve that
    // strays further runs out of the view.
    linearityPlot->yAxis->setRange(widenedRange(data.correctedLinearities));
    linearityPlot->xAxis->setRange(firstToLast(data.wavelengths));
    linearityPlot->replot();
}

// Shows each measured rate of a pixel as a percentage of that pixel's mean rate over the counts: a
// rate of 51 with a mean of 50 is drawn at 102. A perfectly linear pixel gives a flat line at 100.
// With a mean of 0 the points are set to 0 to avoid the division.
void NonlinearCalibrationDataManager::drawResponse(int pixel)
{
    responsePlot->clearGraphs();
    const QVector<double> x = data.pointIntensities.value(pixel);
    const QVector<double> rates = data.pointRates.value(pixel);
    const double mean = data.meanRates.value(pixel);
    QVector<double> y;
    for (double rate : rates)
        y << (mean != 0.0 ? rate / mean * 100.0 : 0.0);
    PlotStyle::Curve style;
    style.colour = Qt::blue;
    curves->setOverlay(responsePlot, QStringLiteral("response"), x, y.mid(0, x.size()), style);
    // A fixed window of 5 percent either side of the mean, so pixels can be compared at the same
    // scale. Points outside it, including the zeros of a pixel without a mean, are not visible.
    responsePlot->yAxis->setRange(95, 105);
    responsePlot->xAxis->setRange(firstToLast(x));
    responsePlot->replot();
}

void NonlinearCalibrationDataManager::checkWaveforData()
{
    Prompter *prompter = Prompter::instance();
    // The text is tested and not the value, since a value of 0 does not tell an empty field from a
    // typed zero.
    if (querySpin->text().isEmpty()) {
        prompter->warning(this, tr("错误"), tr("请输入波长！！"), QMessageBox::Ok);
        return;
    }
    if (data.meanRates.isEmpty()) {
        prompter->warning(this, tr("错误"), tr("缺少校准数据请重新校准"), QMessageBox::Ok);
        return;
    }
    // The query need not match a pixel's wavelength exactly. A negative result means no pixel was
    // found, and the plot stays as it is.
    const int pixel = data.nearestPixel(querySpin->value());
    if (pixel >= 0)
        drawResponse(pixel);
}

// Writes one line per pixel: the eight coefficients from X^7 down to X^0, then the lowest and
// highest count of the fit. The coefficients come from the table and the count range from the
// data, so both must describe the same pixels.
void NonlinearCalibrationDataManager::SaveDataTotxt()
{
    Prompter *prompter = Prompter::instance();
    const int rows = coefficientTable->rowCount();
    if (rows == 0) {
        prompter->warning(this, tr("错误！"), tr("没有校准数据"), QMessageBox::Ok);
        return;
    }
    // A sweep on another spectrometer after the fit leaves a table that does not fit the device.
    if (rows != data.pixelCount) {
        prompter->warning(this, tr("保存数据"), tr("校准数据与当前光谱仪不匹配"), QMessageBox::Ok);
        return;
    }
    QList<QStringList> lines;
    for (int p = 0; p < rows; ++p) {
        QStringList cells;
        for (int column = FirstCoefficientColumn; column <= LastCoefficientColumn; ++column)
            cells << fileCellText(coefficientTable, p, column);
        // The reader corrects only within the counts the fit was made on (a pixel without a
        // fitted step keeps the identity, whatever its range).
        double lowest = 0.0;
        double highest = 0.0;
        data.countRange(p, &lowest, &highest);
        cells << NonlinearCalibration::fileNumber(lowest) << NonlinearCalibration::fileNumber(highest);
        lines << cells;
    }
    QString why;
    if (!NonlinearCalibrationStore::writeFile(ConfigManager::getInstance()->getDeviceDir(QString()),
                                              NonlinearCalibrationStore::fileText(lines), &why)) {
        // The reason goes to the log; the operator gets a general message.
        qWarning().noquote() << "IntensityCalibration.txt not written:" << why;
        prompter->warning(this, tr("保存数据"), tr("校准文件生成失败！"), QMessageBox::Ok);
        return;
    }
    prompter->information(this, tr("成功"), tr("校准文件已生成！"), QMessageBox::Ok);
}

QMenu *NonlinearCalibrationDataManager::makeWriteMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *write = menu->addAction(tr("写入设备"));
    write->setObjectName(WriteActionName);
    return menu;
}

void NonlinearCalibrationDataManager::ondataCablibContextMenuRequested(const QPoint &point)
{
    const QTableWidgetItem *item = coefficientTable->itemAt(point);
    if (!item)
        return;
    // The row and the device are noted before the menu opens. While it is open other events can
    // run, and the item could be deleted or another device selected; the write goes to what was
    // clicked.
    const int row = item->row();
    const QString key = host.selectedDevice();
    QMenu *menu = makeWriteMenu(this);
    QAction *chosen = Prompter::instance()->execMenu(menu, coefficientTable->viewport()->mapToGlobal(point));
    // Worked out before the menu is released, because the menu owns the action. A menu closed
    // without a choice gives a null action and writes nothing.
    const bool write = chosen && chosen->objectName() == WriteActionName;
    menu->deleteLater();
    if (write)
        writeRowToDevice(row, key);
}

// Writes one pixel's eight coefficients to the memory slots of the device named by key, and
// returns true when the writer reports all of them written.
bool NonlinearCalibrationDataManager::writeRowToDevice(int row, const QString &key)
{
    Prompter *prompter = Prompter::instance();
    QStringList cells;
    // Takes the text as shown in the cells, with its six digits, and not the full-precision value
    // the file gets. A row outside the table yields empty cells here and is refused by the check
    // below.
    for (int column = FirstCoefficientColumn; column <= LastCoefficientColumn; ++column)
        cells << cellText(coefficientTable, row, column);
    QList<QByteArray> buffers;
    // A block of new and old coefficients would be a polynomial nobody fitted: all eight or none.
    if (row < 0 || row >= coefficientTable->rowCount() || !NonlinearCalibrationStore::slotBuffers(cells, &buffers)) {
        prompter->warning(this, tr("写入设备"), tr("写入失败！"), QMessageBox::Ok);
        return false;
    }
    MemorySlotGroupWriter writer = spectrometers.models().memorySlotWriter();
    // A pause function set on the page replaces the writer's own; when none is set the writer
    // keeps its default.
    if (slotPause)
        writer.setPause(slotPause);
    // The slots are written one after another with SlotPauseMs given as the pause. Any result
    // other than Written is reported as a failure.
    if (writer.writeEach(key, NonlinearCalibrationStore::coefficientSlots(), buffers,
                         NonlinearCalibrationStore::SlotPauseMs)
        != MemorySlotGroupWriter::Written) {
        prompter->warning(this, tr("写入设备"), tr("写入失败！"), QMessageBox::Ok);
        return false;
    }
    prompter->information(this, tr("提示"), tr("写入成功！"), QMessageBox::Ok);
    return true;
}
