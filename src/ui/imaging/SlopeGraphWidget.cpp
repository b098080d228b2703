/*
 * Runs a slope measurement step by step and turns its absorbances over path length into a fitted
 * line and a concentration. A single timer drives the sequence: each step returns an error, the
 * final result or the delay to the next step. When a scan ends, scanFinished fills the table and
 * sets the timer again. The table is also the input of the fit, so values the operator edits there
 * count in the next analysis. The slope, intercept and R2 of the last successful fit are kept as
 * members.
 */
#include "ui/imaging/SlopeGraphWidget.h"
#include "app/FileDialogFolders.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ui/imaging/MotorNewProjectWidget.h"
#include "ui/widgets/WrappingHeaderView.h"
#include "ui/widgets/Prompter.h"
#include "app/ReplacementFile.h"
#include "imaging/slope/SlopeHosts.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
QTableWidgetItem *centred(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// A cell that was never filled has no item, as in columns 2 and 3 right after
// showSlopeAtWavelength. It reads as an empty string.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}
}

// Lays out the page and connects its buttons. The project dialog has to exist before the sequence,
// whose constructor is handed the dialog's values.
SlopeGraphWidget::SlopeGraphWidget(const SlopeHosts &hosts, QWidget *parent)
    : QWidget(parent), hosts(hosts), project(new MotorNewProjectWidget(hosts.device, hosts.stage)),
      sequence(hosts, project->values())
{
    setObjectName("slopeGraphWidget");
    // The tab shares the window's right column with narrow pages: its content scrolls rather
    // than widening the window.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto *layout = new QVBoxLayout(content);

    auto *settingsGroup = new QGroupBox(tr("采集参数设定"), this);
    auto *settingsForm = new QFormLayout(settingsGroup);
    // A label too long for the column stands above its field.
    settingsForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    settingsForm->addRow(tr("名称:"), new QLineEdit(settingsGroup));
    settingsForm->addRow(tr("比色皿:"), new QLineEdit(settingsGroup));
    auto *kind = new WrappingComboBox(settingsGroup);
    kind->addItems({ tr("大"), tr("中"), tr("小"), tr("自定义") });
    settingsForm->addRow(tr("类型:"), kind);
    auto *projectButton = new QPushButton(tr("项目设置"), settingsGroup);
    projectButton->setObjectName("projectButton");
    settingsForm->addRow(projectButton);
    layout->addWidget(settingsGroup);

    auto *stageGroup = new QGroupBox(tr("电机平台"), this);
    // Two by two: the tab shares the window's right column with narrow pages.
    auto *stageRow = new QGridLayout(stageGroup);
    auto *zeroButton = new QPushButton(tr("就绪(Zero)"), stageGroup);
    auto *homeButton = new QPushButton(tr("分离(Home)"), stageGroup);
    auto *autoButton = new QPushButton(tr("一键测量"), stageGroup);
    autoButton->setObjectName("quickCheckButton");
    auto *scanButton = new QPushButton(tr("斜率测量"), stageGroup);
    stageRow->addWidget(zeroButton, 0, 0);
    stageRow->addWidget(homeButton, 0, 1);
    stageRow->addWidget(autoButton, 1, 0);
    stageRow->addWidget(scanButton, 1, 1);
    layout->addWidget(stageGroup);

    auto *calculationGroup = new QGroupBox(tr("浓度计算"), this);
    auto *calculation = new QVBoxLayout(calculationGroup);
    resultTable = new QTableWidget(0, 4, calculationGroup);
    resultTable->setObjectName("resultTable");
    // Column 0 is the x of the fit. Column 1 holds the values to work with, and its title asks the
    // operator to write 0 for a point to be left out; showFinalScan writes the same 0 for excluded
    // points. Column 2 holds the unadjusted values.
    resultTable->setHorizontalHeaderLabels({ tr("光程(mm)"), tr("Abs(不计算请写0)"), tr("原始"), tr("吸光度") });
    // Each column as wide as its title (a translated one included) where the side has room; in a
    // narrower side the four share the table's width, their titles in two lines, and the table
    // scrolls only when even the titles' widest words do not fit.
    WrappingHeaderView::install(resultTable);
    resultTable->setMinimumWidth(100);
    calculation->addWidget(resultTable, 1);
    auto *tableButtons = new QGridLayout;
    auto *analyzeButton = new QPushButton(tr("分析"), calculationGroup);
    analyzeButton->setObjectName("analyzeButton");
    auto *analyzeOriginalButton = new QPushButton(tr("分析原始"), calculationGroup);
    auto *loadOriginalButton = new QPushButton(tr("加载原始"), calculationGroup);
    auto *exportButton = new QPushButton(tr("导出数据"), calculationGroup);
    auto *reportButton = new QPushButton(tr("报告"), calculationGroup);
    tableButtons->addWidget(analyzeButton, 0, 0);
    tableButtons->addWidget(analyzeOriginalButton, 0, 1);
    tableButtons->addWidget(loadOriginalButton, 1, 0);
    tableButtons->addWidget(exportButton, 1, 1);
    tableButtons->addWidget(reportButton, 2, 0);
    calculation->addLayout(tableButtons);
    layout->addWidget(calculationGroup, 1);

    auto *resultGroup = new QGroupBox(tr("浓度测量结果"), this);
    auto *resultForm = new QFormLayout(resultGroup);
    resultForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // Typed by the operator and read by showLinearFit, so a new coefficient shows in the
    // concentration with the next analysis. The two fields below are read-only because the fit
    // writes them.
    extinctionEdit = new QLineEdit(resultGroup);
    extinctionEdit->setObjectName("extinctionEdit");
    rSquaredEdit = new QLineEdit(resultGroup);
    rSquaredEdit->setObjectName("rSquaredEdit");
    rSquaredEdit->setReadOnly(true);
    slopeEdit = new QLineEdit(resultGroup);
    slopeEdit->setObjectName("slopeEdit");
    slopeEdit->setReadOnly(true);
    concentrationLabel = new QLabel(resultGroup);
    concentrationLabel->setObjectName("concentrationLabel");
    resultForm->addRow(tr("消光值系数:"), extinctionEdit);
    resultForm->addRow(tr("浓度准确性 R2:"), rSquaredEdit);
    resultForm->addRow(tr("样品浓度斜率:"), slopeEdit);
    resultForm->addRow(tr("浓度"), concentrationLabel);
    layout->addWidget(resultGroup);

    connect(projectButton, &QPushButton::clicked, this, &SlopeGraphWidget::mAdminFunc);
    connect(zeroButton, &QPushButton::clicked, this, &SlopeGraphWidget::pathlengthZeroFunc);
    connect(homeButton, &QPushButton::clicked, this, &SlopeGraphWidget::pathlengthHomeFunc);
    connect(autoButton, &QPushButton::clicked, this, &SlopeGraphWidget::quickCheckFunc);
    connect(scanButton, &QPushButton::clicked, this, &SlopeGraphWidget::quickSlopeFunc);
    connect(analyzeButton, &QPushButton::clicked, this, &SlopeGraphWidget::analyzeFunc);
    connect(analyzeOriginalButton, &QPushButton::clicked, this, &SlopeGraphWidget::analyzeOriginalFunc);
    connect(loadOriginalButton, &QPushButton::clicked, this, &SlopeGraphWidget::loadOriginalFunc);
    connect(exportButton, &QPushButton::clicked, this, &SlopeGraphWidget::quickExportFunc);
    connect(reportButton, &QPushButton::clicked, this, &SlopeGraphWidget::reportFunc);

    // The column is as wide as the page's controls need (in the language it is built in): the
    // page scrolls up and down, never sideways with its buttons and fields cut at the edge.
    setMinimumWidth(content->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()
                    + 2 * scroll->frameWidth());
}

// The dialog is made without a parent, so Qt's ownership does not delete it with this widget.
SlopeGraphWidget::~SlopeGraphWidget()
{
    delete project;
}

void SlopeGraphWidget::startFunc() {}

// The move with 10 comes before the homing, with a pause after each. When the move fails, the
// method ends without homing.
void SlopeGraphWidget::pathlengthZeroFunc()
{
    if (!hosts.stage.moveStageX(10))
        return;
    hosts.acquisition.pause(1000);
    hosts.stage.homeStageX();
    hosts.acquisition.pause(1000);
}

void SlopeGraphWidget::pathlengthHomeFunc()
{
    hosts.stage.moveStageX(100);
}

void SlopeGraphWidget::analyzeOriginalFunc()
{
    analyzeColumn(2);
}

void SlopeGraphWidget::analyzeFunc()
{
    analyzeColumn(1);
}

// Fits the given column against the path lengths in column 0, using the text as it stands in the
// cells. Column 1 gives the fit of the edited values and column 2 that of the unadjusted ones.
// slopeFitPoints turns the texts into the two number lists.
void SlopeGraphWidget::analyzeColumn(int column)
{
    QVector<SlopeTableCells> rows;
    for (int r = 0; r < resultTable->rowCount(); ++r)
        rows << SlopeTableCells { cellText(resultTable, r, 0), cellText(resultTable, r, column) };
    QVector<double> x, y;
    slopeFitPoints(rows, x, y);
    showLinearFit(x, y);
}

void SlopeGraphWidget::loadOriginalFunc()
{
    const QVector<double> &original = sequence.unadjustedValues;
    // Stops at the shorter of the two: with 5 values and 3 rows, 3 cells are filled. No rows are
    // added, so an empty table stays empty.
    for (int r = 0; r < original.size() && r < resultTable->rowCount(); ++r)
        resultTable->setItem(r, 2, new QTableWidgetItem(absorbanceCell(original[r])));
}

void SlopeGraphWidget::mAdminFunc()
{
    project->show();
    sequence.lowThreshold = project->values().startAbsorbance;
    sequence.highThreshold = project->values().endAbsorbance;
}

void SlopeGraphWidget::quickCheckFunc()
{
    // A step still pending from an earlier measurement must not run on the newly started sequence.
    // It is dropped even if the start is then refused.
    if (stepTimer) {
        killTimer(stepTimer);
        stepTimer = 0;
    }
    const int period = sequence.start();
    // start() returns the delay to the first step. A value of 0 or less means that it refused,
    // with the reason in startError.
    if (period <= 0) {
        showStepError(sequence.startError);
        return;
    }
    startStepTimer(period);
}

// Starts a scan outside the sequence and leaves awaitingScan alone, the flag by which scanFinished
// tells the two kinds apart.
void SlopeGraphWidget::quickSlopeFunc()
{
    // The stage panel tells the operator of a scan it refuses; a cancelled folder dialog needs no word.
    hosts.stage.startScan();
}

void SlopeGraphWidget::quickExportFunc()
{
    const QString path = Prompter::instance()->getSaveFileName(
        this, "File", FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport), "CSV File ( *.csv)");
    // An empty path means that the operator cancelled, so nothing is written or reported.
    if (path.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::SpectraExport, path);
    // The export is made from the sequence's own data and not from the table, so edits made in the
    // cells do not reach the file.
    const QByteArray text = slopeExportText(sequence.exportPositions, sequence.unadjustedValues);
    if (!ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), text.constData(),
                                     std::size_t(text.size()))) {
        Prompter::instance()->warning(this, tr("警告"), tr("保存失败"), QMessageBox::Ok);
        return;
    }
    Prompter::instance()->information(this, tr("成功"), tr("保存成功"), QMessageBox::Ok);
}

void SlopeGraphWidget::reportFunc() {}

void SlopeGraphWidget::showSlopeAtWavelength(double wavelength)
{
    // When the group cannot be read, the table keeps its former rows.
    if (!sequence.readScanGroup(wavelength))
        return;
    // Removes the old rows with their items, operator edits included. The new rows fill only
    // columns 0 and 1. The loop indexes positions by the values' count, so there must be at least
    // as many positions as values.
    resultTable->setRowCount(0);
    for (int i = 0; i < sequence.values.size(); ++i) {
        resultTable->insertRow(i);
        resultTable->setItem(i, 0, centred(pathLengthCell(sequence.positions[i])));
        resultTable->setItem(i, 1, centred(absorbanceCell(sequence.values[i])));
    }
}

// Fits the points, keeps the result and shows it in the plot, the fields and the concentration.
void SlopeGraphWidget::showLinearFit(const QVector<double> &x, const QVector<double> &y)
{
    const SlopeFit fit = fitSlopeLine(x, y);
    // When no line can be fitted, the members keep the last successful fit. The legend, the fields
    // and the concentration are written from the members, so they then show that earlier fit
    // beside the new points.
    if (fit.fitted) {
        slope = fit.slope;
        intercept = fit.intercept;
        rSquared = fit.rSquared;
    }
    SlopeFit shown;
    shown.slope = slope;
    shown.intercept = intercept;
    shown.rSquared = rSquared;
    const SlopePlotRanges ranges = slopePlotRanges(x, y);
    hosts.view.showFitPoints(x, y, slopeFitLegend(shown), ranges.x0, ranges.x1, ranges.y0, ranges.y1);
    rSquaredEdit->setText(QString::number(rSquared, 'f', 6));
    slopeEdit->setText(QString::number(slope, 'f', 6));
    concentrationLabel->setText(concentrationText(slope, extinctionEdit->text()));
}

void SlopeGraphWidget::scanFinished(bool completed)
{
    // The flag is read and cleared before any return. Left set, it would make the next scan the
    // operator starts look like one of the sequence, and stopping that scan would abandon the
    // measurement.
    const bool sequenceScan = sequence.awaitingScan;
    sequence.awaitingScan = false;
    if (!completed) {
        // Only a scan of the sequence stops it: the operator's own scan ("斜率测量"), stopped
        // after a measurement, leaves the result as it is.
        if (sequenceScan) {
            sequence.abandon();
            // Stopped by the operator or by a failed move, which the stage panel has told with its
            // cause: either way the scan did not finish.
            showStepError(tr("扫描未完成，测量已停止"));
        }
        return;
    }
    // A completed scan of either kind comes this way: the table is filled for the project's
    // wavelength, and the timer then leads to the next runStep.
    showSlopeAtWavelength(project->values().wavelength);
    startStepTimer(100);
}

// Keeps at most one step pending, since a new delay replaces the old timer. timerEvent recognises
// the step by the id stored here.
void SlopeGraphWidget::startStepTimer(int ms)
{
    if (stepTimer)
        killTimer(stepTimer);
    stepTimer = startTimer(FixedWaits::ms(ms));
}

void SlopeGraphWidget::showStepError(const QString &text)
{
    Prompter::instance()->information(this, tr("错误"), text, QMessageBox::Ok);
}

void SlopeGraphWidget::timerEvent(QTimerEvent *event)
{
    // An event may still arrive for a timer that has since been replaced. Its id no longer
    // matches, so it is stopped without running a step.
    if (event->timerId() != stepTimer) {
        killTimer(event->timerId());
        return;
    }
    // A Qt timer repeats until it is killed. Stopping it before the step makes each delay fire
    // once; otherwise it could fire again while a message box below is open.
    killTimer(stepTimer);
    stepTimer = 0;
    const SlopeStepResult result = sequence.runStep();
    // Tested before the error because a cancelled step also carries its text in error, and it
    // should appear as a notice rather than as a failure.
    if (result.cancelled) {
        Prompter::instance()->information(this, tr("提示"), result.error, QMessageBox::Ok);
        return;
    }
    if (!result.error.isEmpty()) {
        showStepError(result.error);
        return;
    }
    if (result.finalScan) {
        showFinalScan();
        return;
    }
    // With a delay of 0 no timer is set. The sequence then rests until scanFinished or a new start
    // sets one.
    if (result.nextTimerMs > 0)
        startStepTimer(result.nextTimerMs);
}

void SlopeGraphWidget::showFinalScan()
{
    const FinalScanResult &final = sequence.finalResult;
    // Fills the rows already in the table and adds none, so surplus values are not shown.
    for (int i = 0; i < final.unadjustedValues.size() && i < resultTable->rowCount(); ++i) {
        resultTable->setItem(i, 2, new QTableWidgetItem(absorbanceCell(final.unadjustedValues[i])));
        resultTable->setItem(i, 3, new QTableWidgetItem(absorbanceCell(final.unadjustedValues[i])));
        // value(i) gives false where excluded has no entry for the row, so such a point keeps its
        // value in column 1.
        if (final.excluded.value(i))
            resultTable->setItem(i, 1, new QTableWidgetItem("0.0000"));
    }
    // Has to follow the loop, because it fits column 1, where the excluded points have just been
    // set to 0. The message comes last, so the fit is already on screen when it opens.
    analyzeFunc();
    Prompter::instance()->information(this, tr("完成"), tr("采集完成"), QMessageBox::Ok);
}
