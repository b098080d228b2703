/*
 * Shows one library record as a form, a plot and a peak table, and writes the edited record back.
 * setRecord() comes first: it loads m_edit, which the other steps read, and fills the controls
 * from it. peakDetect() then replaces the peak rows and deletePeak() thins them out, both on
 * screen only. modify() collects form, category and rows, lets m_edit build the new record and
 * hands that to the library. Row i of the table and entry i of m_peakIndices describe the same
 * peak, so whatever changes one must change the other.
 */
#include "ui/library/ModifyBaseDialog.h"

#include "ui/library/CategoryChoices.h"

#include "library/DbManager.h"
#include "ui/library/PeakTableCells.h"
#include "ui/plots/PlotStyle.h"
#include "ui/widgets/Prompter.h"
#include "library/RunningModeLibrary.h"
#include "library/SnrPeakDetection.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/widgets/ColumnTitles.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/Toast.h"

#include "ui/plots/QcpInclude.h"

#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The overlay names of the two curves.
const QString processedCurve = QStringLiteral("library spectrum");
const QString rawCurve = QStringLiteral("library raw spectrum");

} // namespace

ModifyBaseDialog::ModifyBaseDialog(const RunningModeLibrary &libraries, QWidget *parent)
    : QDialog(parent), m_libraries(libraries), m_plotter(std::make_unique<SpectrumPlotter>(nullptr, nullptr))
{
    setWindowTitle(tr("修改谱库数据"));
    resize(1300, 800);
    // A smaller screen than the editor was drawn for keeps its buttons on it.
    fitWindowToScreen(this);

    nameEdit = new QLineEdit(this);
    categoryCombo = new QComboBox(this);
    chemicalNameEdit = new QLineEdit(this);
    integrationTimeEdit = new QLineEdit(this);
    casNumberEdit = new QLineEdit(this);
    laserLevelEdit = new QLineEdit(this);
    inchiKeyEdit = new QLineEdit(this);
    formulaEdit = new QLineEdit(this);
    providerEdit = new QLineEdit(this);
    weightEdit = new QLineEdit(this);
    remarkEdit = new QLineEdit(this);

    auto *grid = new QGridLayout;
    // Each entry fills one grid row with two label and field pairs. The five entries take rows 0
    // to 4, which leaves r at 5 for the remark; its field spans the three columns right of its
    // label.
    const struct
    {
        QString leftLabel;
        QWidget *left;
        QString rightLabel;
        QWidget *right;
    } rows[] = {
        {tr("商品名称"), nameEdit, tr("类别"), categoryCombo},
        {tr("化学名称"), chemicalNameEdit, tr("积分时间"), integrationTimeEdit},
        {tr("CAS号"), casNumberEdit, tr("激光能量"), laserLevelEdit},
        {tr("InChI Key"), inchiKeyEdit, tr("分子结构"), formulaEdit},
        {tr("提供商"), providerEdit, tr("分子量"), weightEdit},
    };
    int r = 0;
    for (const auto &row : rows) {
        grid->addWidget(new QLabel(row.leftLabel, this), r, 0);
        grid->addWidget(row.left, r, 1);
        grid->addWidget(new QLabel(row.rightLabel, this), r, 2);
        grid->addWidget(row.right, r, 3);
        ++r;
    }
    grid->addWidget(new QLabel(tr("备注"), this), r, 0);
    grid->addWidget(remarkEdit, r, 1, 1, 3);

    plot = new QCustomPlot(this);
    PlotStyle::apply(plot, {});
    plot->setMinimumHeight(120);

    snrEdit = new QLineEdit(QStringLiteral("1000"), this);
    detectButton = new QPushButton(tr("谱峰检测"), this);
    deleteButton = new QPushButton(tr("删除谱峰"), this);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(2);
    tools->addWidget(new QLabel(tr("信噪比："), this));
    tools->addWidget(snrEdit);
    tools->addWidget(detectButton);
    tools->addWidget(deleteButton);

    peakTable = new QTableWidget(0, 3, this);
    peakTable->setObjectName(QStringLiteral("mPeakTableWidget"));
    peakTable->setHorizontalHeaderLabels({tr("峰位置"), tr("峰强"), tr("权重")});
    // Cells cannot be typed into, so the peaks change only by loading, detecting or deleting,
    // which also look after m_peakIndices.
    peakTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // deletePeak() asks for selected rows, and Qt reports a row there only when all its columns
    // are selected; with this setting a click on one cell is enough.
    peakTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    peakTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    keepColumnTitlesWhole(peakTable);

    // Made before the loop below, so that findChildren() reaches these two buttons as well.
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("修改"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    // Return belongs to no button here.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(plot, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(tools);
    right->addWidget(peakTable, 1);
    right->addWidget(buttonBox);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 1);

    // Read once, when the dialog is made. Without a library the list stays empty and its current
    // index is -1, a case modify() allows for.
    if (DbManager *library = m_libraries.runningModeLibrary())
        addCategoryChoices(categoryCombo, library->getCategoryNames());

    connect(detectButton, &QPushButton::clicked, this, &ModifyBaseDialog::peakDetect);
    connect(deleteButton, &QPushButton::clicked, this, &ModifyBaseDialog::deletePeak);
    // Connected to modify() and not to accept(), so writing leaves the dialog open.
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &ModifyBaseDialog::modify);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QWidget::close);
}

ModifyBaseDialog::~ModifyBaseDialog() = default;

// Starts from a new LibraryRecordEdit, so nothing of an earlier record is carried over in m_edit.
// Library mode 2 is the network library; any other mode, or no library at all, is edited as local.
// With no library the record is taken just as it was passed.
void ModifyBaseDialog::setRecord(QVariantMap record)
{
    DbManager *library = m_libraries.runningModeLibrary();
    const bool network = library && library->mode() == 2;
    m_edit = LibraryRecordEdit(network ? LibraryRecordEdit::Library::Network : LibraryRecordEdit::Library::Local);
    m_edit.setRecord(library ? LibraryRecordEdit::currentRecord(*library, record) : record);

    const LibraryRecordForm form = m_edit.form();
    nameEdit->setText(form.name);
    chemicalNameEdit->setText(form.chemicalName);
    casNumberEdit->setText(form.casNumber);
    inchiKeyEdit->setText(form.inchiKey);
    remarkEdit->setText(form.remark);
    integrationTimeEdit->setText(form.integrationTime);
    laserLevelEdit->setText(form.laserLevel);
    formulaEdit->setText(form.formula);
    providerEdit->setText(form.provider);
    weightEdit->setText(form.weight);

    // The last entry of that name wins.
    int category = -1;
    for (int i = 0; i < categoryCombo->count(); ++i)
        if (storedCategoryChoice(categoryCombo, i) == m_edit.categoryName())
            category = i;
    if (category >= 0)
        categoryCombo->setCurrentIndex(category);

    plot->clearPlottables();
    m_plotter->setOverlay(plot, processedCurve, m_edit.preWavelength, m_edit.preIntensity, QPen(Qt::blue), form.name);
    // Without a resampled raw part (fewer than two raw points) there is no red curve.
    if (!m_edit.resampledRaw.isEmpty()) {
        // Drawn over the processed spectrum's axis, as far as both reach.
        const int points = std::min(m_edit.preWavelength.size(), m_edit.resampledRaw.size());
        // Both lists are cut to the shorter length: with 1000 axis points and 900 resampled ones,
        // the red curve uses the first 900 of each, so every y has its x.
        m_plotter->setOverlay(plot, rawCurve, m_edit.preWavelength.mid(0, points), m_edit.resampledRaw.mid(0, points),
                              QPen(Qt::red), tr("原始数据") + form.name);
    }
    plot->rescaleAxes();
    plot->replot();

    peakTable->setRowCount(0);
    // Intensities are read by the row number of the shifts, so that list must be at least as long.
    // The third column stays empty, because a ratio is known only after a detection.
    for (int row = 0; row < m_edit.peakShifts.size(); ++row) {
        peakTable->insertRow(row);
        setPeakRow(row, m_edit.peakShifts[row], m_edit.peakIntensities[row], QString());
    }
    m_peakIndices = m_edit.peakIndices;
}

// The row must already exist. Numbers become text of six significant digits, so an intensity of
// 1234567 turns into 1.23457e+06, and modify() later takes the peak from this cell, not from the
// spectrum. An empty third text creates no item in that column.
void ModifyBaseDialog::setPeakRow(int row, double shift, double intensity, const QString &third)
{
    peakTable->setItem(row, 0, PeakTableCells::cell(QString::number(shift, 'g', 6), 9));
    peakTable->setItem(row, 1, PeakTableCells::cell(QString::number(intensity, 'g', 6), 9));
    if (!third.isEmpty())
        peakTable->setItem(row, 2, PeakTableCells::cell(third, 9));
}

void ModifyBaseDialog::peakDetect()
{
    // Labels of an earlier detection stay where they are.
    plot->rescaleAxes();
    plot->replot();
    // Text that is not a number gives a threshold of 0.
    const double threshold = snrEdit->text().toDouble();
    // The widths handed to the detection are 1 to 29.
    QVector<int> widths;
    for (int w = 1; w < 30; ++w)
        widths << w;
    const QVector<double> &x = m_edit.preWavelength;
    const QVector<double> &y = m_edit.preIntensity;
    const SnrPeaks peaks = detectPeaksWithSnr(y, widths, threshold);

    // Each label 30 pixels above its peak, however the axes are scaled later.
    for (int index : peaks.indices) {
        // value() returns 0 for an index outside the spectrum, where [] would be out of bounds.
        // The label's text is this x position.
        const double px = x.value(index);
        PlotStyle::addPeakLabel(plot, px, y.value(index), QString::number(px, 'g', 6),
                                PlotStyle::PeakLabel::FloatingArrow);
    }

    // The infinities give way to the first finite sample. If there is none, lo stays infinite and
    // the axis keeps the range it has from rescaleAxes().
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const QVector<double> *values : {&m_edit.preIntensity, &m_edit.orgIntensity}) {
        for (double v : *values) {
            // An infinite sample would leave no usable range for the axis.
            if (!std::isfinite(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (std::isfinite(lo)) {
        // With values from 100 to 1100 the span is 1000 and the axis runs from 20 to 1250, the
        // wider margin being above, where the labels stand. A flat spectrum has span 0;
        // QCustomPlot ignores such an empty range.
        const double span = hi - lo;
        plot->yAxis->setRange(lo - 0.08 * span, hi + 0.15 * span);
    }
    plot->replot();
    // Replaces all rows, so peaks deleted by hand come back if the detection finds them again.
    fillPeakTable(peaks.ratios, peaks.indices);
}

// ratios and indices run in parallel, one entry per peak; a missing ratio shows as 0. The ratio is
// for display: modify() reads only the first two columns.
void ModifyBaseDialog::fillPeakTable(const QVector<double> &ratios, const QVector<int> &indices)
{
    m_peakIndices = indices;
    peakTable->setRowCount(0);
    for (int row = 0; row < indices.size(); ++row) {
        const int index = indices[row];
        peakTable->insertRow(row);
        setPeakRow(row, m_edit.preWavelength.value(index), m_edit.preIntensity.value(index),
                   QString::number(ratios.value(row), 'g', 6));
    }
}

// Runs for the button and for the Delete key. The stored record is untouched until modify() writes
// it.
void ModifyBaseDialog::deletePeak()
{
    if (peakTable->selectionModel()->selectedRows().isEmpty()) {
        Toast::showTip(tr("未选择谱峰数据"), 1000, this);
        return;
    }
    const QMessageBox::StandardButton answer = Prompter::instance()->information(
        this, tr("确认"), tr("是否确认删除当前数据，重新检测即可恢复"), QMessageBox::Yes | QMessageBox::No);
    // Any answer but Yes, including a dismissed box, leaves the rows alone.
    if (answer != QMessageBox::Yes)
        return;
    // m_peakIndices goes along with the table because the remaining rows must keep their own
    // spectrum indices.
    PeakTableCells::removeSelectedRows(peakTable, m_peakIndices);
    qDebug() << "library record peaks left:" << peakTable->rowCount();
}

// Returns the texts exactly as typed, with no trimming or number check. Category and peaks are not
// part of the form; modify() gathers them itself.
LibraryRecordForm ModifyBaseDialog::readForm() const
{
    LibraryRecordForm form;
    form.name = nameEdit->text();
    form.chemicalName = chemicalNameEdit->text();
    form.casNumber = casNumberEdit->text();
    form.inchiKey = inchiKeyEdit->text();
    form.remark = remarkEdit->text();
    form.integrationTime = integrationTimeEdit->text();
    form.laserLevel = laserLevelEdit->text();
    form.formula = formulaEdit->text();
    form.provider = providerEdit->text();
    form.weight = weightEdit->text();
    return form;
}

void ModifyBaseDialog::modify()
{
    LibraryRecordForm form = readForm();
    LibraryRecordEdit::fillEmptyNumbers(form);
    // The three fields are written back so that the operator sees the values that were filled in
    // for empty ones.
    weightEdit->setText(form.weight);
    integrationTimeEdit->setText(form.integrationTime);
    laserLevelEdit->setText(form.laserLevel);

    DbManager *library = m_libraries.runningModeLibrary();
    // The id is found by position, so the library's id list must have the same order as the names
    // the combo box was filled with.
    const int cateid =
        LibraryRecordEdit::categoryIdAt(library ? library->getCategoryIds() : QList<int>(), categoryCombo->currentIndex());
    QVector<double> shifts, intensities;
    for (int row = 0; row < peakTable->rowCount(); ++row) {
        shifts << PeakTableCells::number(peakTable, row, 0);
        intensities << PeakTableCells::number(peakTable, row, 1);
    }
    // The category goes in both as id and as name. With nothing selected the name is an empty
    // string, and storedCategoryChoice() is not called.
    const QVariantMap record =
        m_edit.applyEdits(form, cateid, shifts, intensities, m_peakIndices, QDateTime::currentDateTime(),
                          categoryCombo->currentIndex() >= 0 ? storedCategoryChoice(categoryCombo) : QString());
    // Without a library nothing is written and the operator gets the failure message.
    const bool ok = library && library->updateSpectrum(record);
    Toast::showTip(ok ? tr("修改成功") : tr("修改失败"), 1000, this);
}

// The base class is left out on purpose of the key handling: QDialog::keyPressEvent() is what
// turns Escape into reject() and Return into a click on the default button. A focused line edit
// uses Delete for its own text, so typing in the form removes no peaks.
void ModifyBaseDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the dialog and Return presses no button: only Delete acts.
    if (event->key() == Qt::Key_Delete)
        deletePeak();
}
