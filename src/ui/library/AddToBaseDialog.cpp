/*
 * Collects what a library entry needs from a form, two drawn curves and a peak table, and inserts
 * it as one record. prepareForMode() clears the last opening and starts a timer, setSpectrum()
 * then stores and draws the arrays, and when the timer fires detectPeaks() fills the table. The
 * operator may thin out the rows before add() checks the form, builds the record and inserts it.
 * m_peakIndices runs parallel to the table rows, so whatever removes a row must remove the same
 * entry there.
 */
#include "ui/library/AddToBaseDialog.h"

#include "ui/library/CategoryChoices.h"

#include "ui/library/AddCategoryDialog.h"
#include "ui/library/AddToLibraryHost.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "library/DbManager.h"
#include "ui/fileformats/FileReaderManager.h"
#include "app/FixedWaits.h"
#include "library/LibraryRecordEdit.h"
#include "ui/widgets/LogWidget.h"
#include "ui/library/PeakTableCells.h"
#include "records/PeakRecord.h"
#include "ui/widgets/Prompter.h"
#include "ui/plots/PlotStyle.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/widgets/Toast.h"
#include "app/WorkbenchState.h"

#include "ui/plots/QcpInclude.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// The two curves, named as their legend shows them.
QString rawCurveName()
{
    return AddToBaseDialog::tr("原始光谱");
}

QString processedCurveName()
{
    return AddToBaseDialog::tr("数据处理光谱");
}

// No is item 0 and yes item 1; readForm() takes any index but 0 as yes, so the order matters.
QComboBox *noYesBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems({AddToBaseDialog::tr("否"), AddToBaseDialog::tr("是")});
    return box;
}

} // namespace

AddToBaseDialog::AddToBaseDialog(AddToLibraryHost &host, const WorkbenchState &workbench, QWidget *parent)
    : QDialog(parent), m_host(host), m_workbench(workbench), m_axes(std::make_unique<FileReaderManager>(host)),
      m_plotter(std::make_unique<SpectrumPlotter>(nullptr, nullptr))
{
    setObjectName(QStringLiteral("addToBaseDialog"));
    nameEdit = new QLineEdit(this);
    chemicalNameEdit = new QLineEdit(this);
    casNumberEdit = new QLineEdit(this);
    formulaEdit = new QLineEdit(this);
    laserLevelEdit = new QLineEdit(this);
    weightEdit = new QLineEdit(this);
    integrationTimeEdit = new QLineEdit(this);
    categoryCombo = new QComboBox(this);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    plot = new QCustomPlot(this);
    deletePeaksButton = new QPushButton(tr("删除所选谱峰"), this);
    keepPeaksButton = new QPushButton(tr("保留所选谱峰"), this);
    peakTable = new QTableWidget(0, 3, this);
    newCategoryButton = new QPushButton(tr("新建类别"), this);
    testConditionEdit = new QLineEdit(this);
    ramanPropertyEdit = new QLineEdit(this);
    flammableCombo = noYesBox(this);
    photobleachingCombo = noYesBox(this);
    laserLevelLabel = new QLabel(tr("激光能量"), this);
    ramanPropertyLabel = new QLabel(tr("其他拉曼特性"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("名称"), this), 0, 0);
    grid->addWidget(nameEdit, 0, 1);
    grid->addWidget(new QLabel(tr("类别"), this), 1, 0);
    grid->addWidget(categoryCombo, 1, 1);
    grid->addWidget(newCategoryButton, 1, 2);
    // The laser level and Raman property labels are members because prepareForMode() disables them
    // with their fields; the others are made on the spot.
    const struct
    {
        QString leftLabel;
        QWidget *left;
        QWidget *rightLabel;
        QWidget *right;
    } pairs[] = {
        {tr("积分时间"), integrationTimeEdit, laserLevelLabel, laserLevelEdit},
        {tr("化学名称"), chemicalNameEdit, new QLabel(tr("CAS号"), this), casNumberEdit},
        {tr("化学式"), formulaEdit, new QLabel(tr("分子量"), this), weightEdit},
        {tr("易燃烧"), flammableCombo, new QLabel(tr("光漂白"), this), photobleachingCombo},
        {tr("检测条件"), testConditionEdit, ramanPropertyLabel, ramanPropertyEdit},
    };
    // Name and category hold rows 0 and 1, so the five pairs take rows 2 to 6.
    int row = 2;
    for (const auto &pair : pairs) {
        grid->addWidget(new QLabel(pair.leftLabel, this), row, 0);
        grid->addWidget(pair.left, row, 1);
        grid->addWidget(pair.rightLabel, row, 2);
        grid->addWidget(pair.right, row, 3);
        ++row;
    }

    PlotStyle::apply(plot, {PlotStyle::Drag, true, {}, {}});

    peakTable->setHorizontalHeaderLabels({tr("拉曼（cm-1)"), tr("波长（nm)"), tr("峰强")});
    // tablePeaks() reads its numbers back from these cells, so they must not be typed over.
    peakTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    peakTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each click switches one row on or off, so several peaks can be picked without a modifier
    // key.
    peakTable->setSelectionMode(QAbstractItemView::MultiSelection);
    peakTable->horizontalHeader()->setCascadingSectionResizes(true);
    peakTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    peakTable->resizeColumnsToContents();

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(plot, 1);
    auto *peakButtons = new QHBoxLayout;
    peakButtons->addWidget(keepPeaksButton);
    peakButtons->addWidget(deletePeaksButton);
    auto *right = new QVBoxLayout;
    right->addLayout(peakButtons);
    right->addWidget(peakTable, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 5);
    columns->addLayout(right, 4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttonBox);

    resize(1000, 700);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // Named by what it does, as its command is, not by the program's bare name.
    setWindowTitle(tr("加入数据库"));

    loadCategories();

    // Ok leads to add() and not to accept(), so a refused form leaves the window open.
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &AddToBaseDialog::add);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QWidget::close);
    connect(keepPeaksButton, &QPushButton::clicked, this, &AddToBaseDialog::selectPeak);
    connect(deletePeaksButton, &QPushButton::clicked, this, &AddToBaseDialog::deletePeak);
    connect(newCategoryButton, &QPushButton::clicked, this, &AddToBaseDialog::openCateDialog);
}

// Defined here because destroying the unique_ptr members needs the full types, which the header
// only declares.
AddToBaseDialog::~AddToBaseDialog() = default;

// Without a library the box stays empty and its index is -1, which add() allows for. Reloading
// puts the choice back to the first category.
void AddToBaseDialog::loadCategories()
{
    categoryCombo->clear();
    if (DbManager *library = m_host.runningModeLibrary())
        addCategoryChoices(categoryCombo, library->getCategoryNames());
}

// Call this before setSpectrum(): it removes the curves that setSpectrum() draws.
void AddToBaseDialog::prepareForMode(bool reflectionMode)
{
    m_reflectionMode = reflectionMode;
    m_plotter->removeOverlay(plot);
    // The peak marks of the last opening belong to its spectrum, as do its peak rows: a detection
    // that finds nothing this time must not leave them to be stored with this spectrum.
    plot->clearItems();
    peakTable->setRowCount(0);
    m_peakIndices.clear();
    if (m_timerId != 0)
        killTimer(m_timerId);
    // detectPeaks() reads m_spectrum only when the timer fires, so setSpectrum() has to be called
    // before then.
    m_timerId = startTimer(FixedWaits::ms(200), Qt::CoarseTimer);
    loadCategories();
    // Disabled fields keep their text, and readForm() still reads it; add() just does not demand a
    // number for the laser level.
    for (QWidget *cell : std::initializer_list<QWidget *>{laserLevelLabel, laserLevelEdit, ramanPropertyLabel,
                                                          ramanPropertyEdit})
        cell->setEnabled(!reflectionMode);
}

void AddToBaseDialog::setSpectrum(QVector<double> wavelengths, QVector<double> ramanShifts,
                                  QVector<double> darkSpectrum, QVector<double> rawSpectrum,
                                  QVector<double> darkSubtractedSpectrum, QVector<double> processedWavelengths,
                                  QVector<double> processedRamanShifts, QVector<double> resampledDarkSpectrum,
                                  QVector<double> resampledSpectrum, QVector<double> processedSpectrum,
                                  QVariantMap record)
{
    // The braces fill the struct by position, and all ten are of one type, so two arrays swapped
    // here would still compile.
    m_spectrum = LibraryEntrySpectrum{wavelengths,          ramanShifts,         darkSpectrum,
                                      rawSpectrum,          darkSubtractedSpectrum, processedWavelengths,
                                      processedRamanShifts, resampledDarkSpectrum, resampledSpectrum,
                                      processedSpectrum};
    // A key absent from the record gives an empty text and so wipes what the last opening left in
    // the field.
    laserLevelEdit->setText(record.value(QStringLiteral("laserlevel")).toString());
    integrationTimeEdit->setText(record.value(QStringLiteral("intgrtime")).toString());

    m_plotter->setOverlay(plot, rawCurveName(), m_spectrum.ramanShifts, m_spectrum.rawSpectrum);
    m_plotter->setOverlay(plot, processedCurveName(), m_spectrum.processedRamanShifts, m_spectrum.processedSpectrum,
                          QPen(Qt::red));
    // Rescaling waits until both curves are in, so the axes span the two of them.
    plot->rescaleAxes();
    plot->replot();
}

void AddToBaseDialog::setSpectrumName(QString name)
{
    nameEdit->setText(name);
}

void AddToBaseDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QDialog::timerEvent(event);
        return;
    }
    // A Qt timer repeats until killed, so it is stopped before the detection to make it run once.
    killTimer(m_timerId);
    m_timerId = 0;
    detectPeaks();
}

void AddToBaseDialog::detectPeaks()
{
    // The configured axis decides whether peaks are sought over Raman shifts or wavelengths; the
    // intensities are the same either way.
    const bool ramanAxis = ConfigManager::getInstance()->getXAxisType() == XAXIS_RAMAN_SHIFT;
    const QVector<double> &x = ramanAxis ? m_spectrum.processedRamanShifts : m_spectrum.processedWavelengths;
    SpectrumPlotter *plotter = m_host.peakMarking();
    const QVector<PeakRecord> peaks =
        plotter ? plotter->markPeaks(plot, x, m_spectrum.processedSpectrum, true) : QVector<PeakRecord>();
    // With no plotter or no peaks the table stays as it was, empty after prepareForMode().
    if (!peaks.isEmpty())
        fillPeakTable(peaks);
    plot->replot();
}

void AddToBaseDialog::fillPeakTable(const QVector<PeakRecord> &peaks)
{
    QVector<LibraryEntryPeak> rows;
    for (const PeakRecord &p : peaks)
        rows << LibraryEntryPeak{p.peakRamanShift, p.peakWavelength, p.peakIntensity, p.peakIndex};
    // Only Raman mode completes the positions; the conversion goes through m_axes, which reads the
    // excitation wavelength from the host. In other modes the rows show what the detection gave.
    if (m_workbench.runningMode() == RUNNING_MODE_RAMAN)
        rows = LibraryEntryDraft::completePositions(
            rows, [this](const QVector<double> &values, int type) { return m_axes->convertXAxis(values, type); });

    peakTable->setRowCount(0);
    m_peakIndices.clear();
    for (const LibraryEntryPeak &peak : rows) {
        const int row = peakTable->rowCount();
        peakTable->insertRow(row);
        peakTable->setItem(row, 0, PeakTableCells::cell(LibraryEntryDraft::positionText(peak.ramanShift), 7));
        peakTable->setItem(row, 1, PeakTableCells::cell(LibraryEntryDraft::positionText(peak.wavelength), 7));
        peakTable->setItem(row, 2, PeakTableCells::cell(LibraryEntryDraft::intensityText(peak.intensity), 7));
        // Added in the same pass as its row, so entry n belongs to row n.
        m_peakIndices << peak.index;
    }
    peakTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    peakTable->resizeRowsToContents();
}

void AddToBaseDialog::selectPeak()
{
    if (Prompter::instance()->question(nullptr, tr("保留数据"), tr("是否保留当前已选择的数据，同时删除其他未选择的数据？"),
                                       QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // selectedIndexes() lists each cell, three for a full row; the set counts the row once.
    QSet<int> selected;
    for (const QModelIndex &index : peakTable->selectionModel()->selectedIndexes())
        selected.insert(index.row());
    // The rows have to come highest first, because removing one moves those below it up. To keep
    // only row 1 of four, 3, 2 and 0 go in that order; after removing 0 first, the old row 3 would
    // be row 2.
    for (int row : LibraryEntryDraft::removalsKeeping(peakTable->rowCount(), selected)) {
        peakTable->removeRow(row);
        // The index list follows the table, and the test covers a list shorter than the table.
        if (row < m_peakIndices.size())
            m_peakIndices.remove(row);
    }
}

void AddToBaseDialog::deletePeak()
{
    if (peakTable->selectionModel()->selectedRows().isEmpty()) {
        Toast::showTip(tr("未选择谱峰数据"), 1000, this);
        return;
    }
    if (Prompter::instance()->information(this, tr("保留数据"), tr("是否删除当前数据？"),
                                          QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    PeakTableCells::removeSelectedRows(peakTable, m_peakIndices);
}

void AddToBaseDialog::openCateDialog()
{
    // The editor deletes itself when it closes; one that was never shown goes here.
    QPointer<AddCategoryDialog> editor = new AddCategoryDialog(m_host, nullptr);
    editor->setModal(true);
    Prompter::instance()->execDialog(editor);
    if (editor)
        editor->deleteLater();
    loadCategories();
}

LibraryEntryForm AddToBaseDialog::readForm() const
{
    LibraryEntryForm form;
    form.name = nameEdit->text();
    form.chemicalName = chemicalNameEdit->text();
    form.casNumber = casNumberEdit->text();
    form.formula = formulaEdit->text();
    form.weight = weightEdit->text();
    form.integrationTime = integrationTimeEdit->text();
    form.laserLevel = laserLevelEdit->text();
    form.testCondition = testConditionEdit->text();
    form.ramanProperty = ramanPropertyEdit->text();
    form.flammable = flammableCombo->currentIndex() != 0;
    form.photobleaching = photobleachingCombo->currentIndex() != 0;
    return form;
}

// Takes shifts and intensities from the cell texts, so the stored values have the precision shown
// in the table. Column 1, the wavelength, is left out. Position n in each of the three lists is
// one peak.
LibraryEntryPeaks AddToBaseDialog::tablePeaks() const
{
    LibraryEntryPeaks peaks;
    for (int row = 0; row < peakTable->rowCount(); ++row) {
        peaks.shifts << PeakTableCells::number(peakTable, row, 0);
        peaks.intensities << PeakTableCells::number(peakTable, row, 2);
    }
    peaks.indices = m_peakIndices;
    return peaks;
}

void AddToBaseDialog::add()
{
    Prompter *prompter = Prompter::instance();
    const LibraryEntryForm form = readForm();
    // The first refused check gives the message and ends the attempt; reflection mode skips the
    // laser level.
    const struct
    {
        bool refused;
        QString text;
    } checks[] = {
        {LogWidget::isBlank(form.name), tr("请输入正确的名称")},
        {!LogWidget::isNumeric(form.integrationTime), tr("请输入正确的积分时间")},
        {!m_reflectionMode && !LogWidget::isNumeric(form.laserLevel), tr("请输入正确的激光能量")},
    };
    for (const auto &check : checks) {
        if (check.refused) {
            prompter->information(this, tr("问题"), check.text, QMessageBox::Ok);
            return;
        }
    }

    DbManager *library = m_host.runningModeLibrary();
    const int index = categoryCombo->currentIndex();
    // The position in the box picks the id, so getCategoryIds() must have the order of
    // getCategoryNames(): choice 2 takes the third id. Without a library or a choice, an empty
    // list is passed.
    const int categoryId =
        LibraryRecordEdit::categoryIdAt(index >= 0 && library ? library->getCategoryIds() : QList<int>(), index);
    const QDateTime modified = QDateTime::currentDateTime();
    const QDateTime created = QDateTime::currentDateTime();
    const QVariantMap record =
        LibraryEntryDraft::buildRecord(form, m_spectrum, tablePeaks(), categoryId, storedCategoryChoice(categoryCombo),
                                       m_host.averagingCount(), m_host.laserWavelength(), modified, created);

    // A network upload waits in an event loop of its own: one click stores the spectrum once.
    QPointer<AddToBaseDialog> self(this);
    QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    // A missing library counts as a failed insert.
    const bool stored = library && library->insertSpectrum(record);
    // The window may have been destroyed during the wait; then no member may be touched, not even
    // to enable the button.
    if (!self)
        return;
    ok->setEnabled(true);

    if (stored) {
        // Closing only hides this window, so it can still be the parent of the message and be
        // opened again later.
        close();
        prompter->information(this, tr("添加数据"), tr("成功加入数据库当中"), QMessageBox::Ok);
    } else {
        // The window stays open with its contents, so the operator can try again.
        prompter->information(this, tr("添加数据"), tr("数据库添加失败"), QMessageBox::Ok);
    }
    m_host.refreshLibraryBrowser();
}
