/*
 * Builds the page that holds the peak marking's controls and shows the peaks it found.
 * updatePeakTable receives a finished list, rebuilds titles and rows for the x axis set in
 * ConfigManager, and keeps the list in peakList so that followAxisUnit can build the rows again
 * after an axis switch. Thresholds go the other way: typing stores them in ConfigManager, and the
 * marking reads the fields through the const getters. Redrawing and recalculating are requests to
 * the host's record panel, which may be absent. Export and delete work on the table's rows, not on
 * peakList.
 */
#include "ui/tables/PeakTableWidget.h"
#include "app/FileDialogFolders.h"

#include "app/ConfigManager.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/widgets/Prompter.h"
#include "ui/records/RecordStoreHost.h"
#include "app/ReplacementFile.h"
#include "ui/widgets/WrappingHeaderView.h"

#include "ui/widgets/TableCellFont.h"
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Must equal the number of titles in each list of setHeaders and of cells in updatePeakTable,
// whose loop indexes cells up to ColumnCount - 1.
constexpr int ColumnCount = 6;
// Shown by showMaxFwhm(false) in place of a stored width of 0; they are not written to the
// settings until the operator edits the field.
constexpr double DefaultFwhmShift = 50.0;
constexpr double DefaultFwhmWavelength = 20.0;

// The axis whose widths are kept as "FWHM_shift"; every other one uses "FWHM_wavelength".
constexpr int RamanShiftAxis = 2;
constexpr int PixelAxis = 0;
constexpr int WavenumberAxis = 3;

// A result label of the dynamic box; it reads "0" until showDynamicPeakInfo first fills it.
QLabel *valueLabel(QWidget *parent)
{
    return new QLabel("0", parent);
}

// The export through a temporary file that replaces the target only when whole;
// a device, pipe or folder of that name is refused. False with *why set on failure.
bool writePeakExportFile(const QString &path, const QByteArray &bytes, QString *why)
{
    std::string error;
    // The length is passed along with the pointer, so the bytes written are exactly those of the
    // array and do not depend on a terminating zero. The path is first turned into the file
    // system's own 8-bit encoding.
    if (ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), bytes.constData(), std::size_t(bytes.size()),
                                    &error))
        return true;
    *why = QString::fromStdString(error);
    return false;
}
} // namespace

// Creates the widgets first and connects them last, so that the initial setChecked and setText
// calls reach none of the slots. No tab is added: the layout sits on the tab widget itself.
PeakTableWidget::PeakTableWidget(RecordStoreHost *host, QWidget *parent)
    : QTabWidget(parent)
    , host(host)
{
    ConfigManager *settings = ConfigManager::getInstance();

    dynamicPeakBox = new QGroupBox(tr("动态标峰"), this);
    dynamicPeakBox->setCheckable(true);
    dynamicPeakBox->setChecked(false);
    auto *dynamicForm = new QFormLayout(dynamicPeakBox);
    peakIntensityLabel = valueLabel(dynamicPeakBox);
    peakPositionLabel = valueLabel(dynamicPeakBox);
    centreLabel = valueLabel(dynamicPeakBox);
    fwhmValueLabel = valueLabel(dynamicPeakBox);
    width10Label = valueLabel(dynamicPeakBox);
    fsLabel = valueLabel(dynamicPeakBox);
    dynamicForm->addRow(tr("峰值强度:"), peakIntensityLabel);
    dynamicForm->addRow(tr("峰值波长:"), peakPositionLabel);
    dynamicForm->addRow(tr("中心波长:"), centreLabel);
    dynamicForm->addRow(tr("半峰宽:"), fwhmValueLabel);
    dynamicForm->addRow(tr("10%峰宽;"), width10Label);
    dynamicForm->addRow(tr("fs:"), fsLabel);
    dynamicPeakBox->hide();

    findPeakBox = new QGroupBox(tr("标峰"), this);
    findPeakBox->setObjectName(QStringLiteral("findPeakBox"));
    findPeakBox->setCheckable(true);
    findPeakBox->setChecked(false);
    // Both radio buttons have the same parent, which makes them exclusive: ticking one unticks the
    // other, and both then emit toggled.
    snrRadio = new QRadioButton(tr("信噪比"), findPeakBox);
    snrRadio->setObjectName(QStringLiteral("snrRadio"));
    snrRadio->setChecked(true);
    minPeakRadio = new QRadioButton(tr("最小峰Y值"), findPeakBox);
    minPeakRadio->setObjectName(QStringLiteral("minPeakRadio"));
    snr = settings->getSnr();
    minPeak = settings->getMinPeak();
    snrEdit = new QLineEdit(QString::number(snr), findPeakBox);
    minPeakEdit = new QLineEdit(QString::number(minPeak), findPeakBox);
    minPeakEdit->setObjectName(QStringLiteral("minPeakEdit"));
    // Set by hand to match the ticked snrRadio, because the slots that keep the two fields in step
    // are not connected yet.
    minPeakEdit->setEnabled(false);
    maxFwhmLabel = new QLabel(findPeakBox);
    maxFwhmEdit = new QLineEdit(findPeakBox);
    auto *radios = new QHBoxLayout;
    radios->addWidget(snrRadio);
    radios->addWidget(minPeakRadio);
    auto *thresholds = new QFormLayout;
    thresholds->addRow(tr("信噪比:    "), snrEdit);
    thresholds->addRow(tr("最小峰值:    "), minPeakEdit);
    thresholds->addRow(maxFwhmLabel, maxFwhmEdit);
    auto *findLayout = new QVBoxLayout(findPeakBox);
    findLayout->addLayout(radios);
    findLayout->addLayout(thresholds);
    // Needs maxFwhmLabel and maxFwhmEdit to exist already, as it writes to both.
    showMaxFwhm(false);

    table = new QTableWidget(this);
    // Comes before setHeaders, since a QTableWidget only takes titles for columns it already has.
    table->setColumnCount(ColumnCount);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaders(false);
    // Each column as wide as its header and values where the side has the room, so no header is
    // cut (a translation's longer words too); in a narrow side the columns share its width and
    // their titles break into lines, and only where not even their values fit does it scroll.
    WrappingHeaderView::install(table);

    exportButton = new QPushButton(tr("导出"), this);
    deleteButton = new QPushButton(tr("删除"), this);
    recalcButton = new QPushButton(tr("重算"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(exportButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(recalcButton);

    dynamicPeakBox->setObjectName(QStringLiteral("dynamicPeakBox"));
    peakIntensityLabel->setObjectName(QStringLiteral("peakIntensityLabel"));
    peakPositionLabel->setObjectName(QStringLiteral("peakPositionLabel"));
    centreLabel->setObjectName(QStringLiteral("centreLabel"));
    fwhmValueLabel->setObjectName(QStringLiteral("fwhmValueLabel"));
    width10Label->setObjectName(QStringLiteral("width10Label"));
    fsLabel->setObjectName(QStringLiteral("fsLabel"));
    snrEdit->setObjectName(QStringLiteral("snrEdit"));
    maxFwhmLabel->setObjectName(QStringLiteral("maxFwhmLabel"));
    maxFwhmEdit->setObjectName(QStringLiteral("maxFwhmEdit"));
    table->setObjectName(QStringLiteral("table"));
    exportButton->setObjectName(QStringLiteral("exportButton"));
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    recalcButton->setObjectName(QStringLiteral("recalcButton"));
    auto *layout = new QVBoxLayout;
    layout->addWidget(dynamicPeakBox);
    layout->addWidget(findPeakBox);
    layout->addWidget(table);
    layout->addLayout(buttons);
    setLayout(layout);

    // textEdited comes from typing only, not from setText. That is why showMaxFwhm can fill its
    // field, even with a default, without the value being stored as if the operator had entered
    // it.
    connect(snrEdit, &QLineEdit::textEdited, this, &PeakTableWidget::snrValueChanged);
    connect(minPeakEdit, &QLineEdit::textEdited, this, &PeakTableWidget::minPeakValueChanged);
    connect(maxFwhmEdit, &QLineEdit::textEdited, this, &PeakTableWidget::fwhmValueChanged);
    connect(snrRadio, &QRadioButton::toggled, this, &PeakTableWidget::snrRadioClick);
    connect(minPeakRadio, &QRadioButton::toggled, this, &PeakTableWidget::minRadioPeakClick);
    connect(exportButton, &QPushButton::clicked, this, &PeakTableWidget::exportPeakInfo);
    connect(deleteButton, &QPushButton::clicked, this, &PeakTableWidget::delPeakInfo);
    connect(recalcButton, &QPushButton::clicked, this, &PeakTableWidget::calcPeakInfo);
    // The operator's own click on "标峰" redraws at once, so the marks appear or vanish.
    connect(findPeakBox, &QGroupBox::clicked, this, &PeakTableWidget::redrawMarks);
    // So does a threshold the operator has finished typing, or the other threshold chosen: the
    // marks follow it at once instead of at the next acquisition.
    for (QLineEdit *edit : {snrEdit, minPeakEdit})
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (findPeakBox->isChecked())
                redrawMarks();
        });
    // Connected after snrRadioClick and minRadioPeakClick, and Qt calls slots in the order of
    // connection, so the fields are switched before the redraw. Testing on gives one redraw per
    // change of choice, although both radio buttons emit toggled.
    for (QRadioButton *radio : {snrRadio, minPeakRadio})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on && findPeakBox->isChecked())
                redrawMarks();
        });
}

void PeakTableWidget::redrawMarks()
{
    // Without a host, or before the host has a record panel, this quietly does nothing.
    if (DataSourcePanel *panel = host ? host->recordPanel() : nullptr)
        panel->viewSelSpectrum();
}

// Chooses the column titles for the current axis. afterUpdate matters on the pixel axis only,
// where the width title gains its unit once a peak list has been handed over.
void PeakTableWidget::setHeaders(bool afterUpdate)
{
    QStringList headers;
    switch (ConfigManager::getInstance()->getXAxisType()) {
    case RamanShiftAxis:
        headers = QStringList{tr("拉曼位移(cm-1)"), tr("峰强"), tr("半峰宽(cm-1)"), tr("峰面积(cm-1)"), tr("中心波长(cm-1)"),
                   tr("质心波长(cm-1)")};
        break;
    case WavenumberAxis:
        headers = QStringList{tr("波数(cm-1)"), tr("峰强"), tr("半峰宽(cm-1)"), tr("峰面积(cm-1)"), tr("中心波长(cm-1)"),
                   tr("质心波长(cm-1)")};
        break;
    case PixelAxis:
        headers = QStringList{tr("像素"), tr("峰强"), afterUpdate ? tr("半峰宽(像素)") : tr("半峰宽"), tr("峰面积"),
                   tr("中心波长(nm)"), tr("质心波长(nm)")};
        break;
    // Any axis type not named above is treated as wavelength in nm, which matches the default
    // branch in updatePeakTable.
    default:
        headers = QStringList{tr("波长(nm)"), tr("峰强"), tr("半峰宽(nm)"), tr("峰面积(nm)"), tr("中心波长(nm)"),
                   tr("质心波长(nm)")};
        break;
    }
    table->setHorizontalHeaderLabels(headers);
}

// With peaks at hand the whole table is built again from peakList, so a row removed through
// delPeakInfo appears again. With an empty list there is nothing to convert, and just the titles
// and the width field are set.
void PeakTableWidget::followAxisUnit()
{
    if (!peakList.isEmpty()) {
        updatePeakTable(peakList);
        return;
    }
    setHeaders(false);
    showMaxFwhm(false);
}

// Fills the label and field of the maximum width from the setting that belongs to the axis. After
// an update the stored value is shown with three decimals, otherwise in short form: 12.5 reads
// "12.500" in the first case and "12.5" in the second.
void PeakTableWidget::showMaxFwhm(bool afterUpdate)
{
    // One rule for showing and for saving: the Raman-shift axis keeps its own maximum width.
    ConfigManager *settings = ConfigManager::getInstance();
    const bool ramanShift = settings->getXAxisType() == RamanShiftAxis;
    maxFwhmLabel->setText(ramanShift ? tr("最大半峰宽(cm-1):") : tr("最大半峰宽(nm):"));
    double value = ramanShift ? settings->getFwhmShift() : settings->getFwhmWavelength();
    if (afterUpdate) {
        maxFwhmEdit->setText(QString::number(value, 'f', 3));
        return;
    }
    // Zero counts as "not set" here. A stored 0 on the Raman-shift axis shows "50", on every other
    // axis "20".
    if (value == 0.0)
        value = ramanShift ? DefaultFwhmShift : DefaultFwhmWavelength;
    maxFwhmEdit->setText(QString::number(value, 'g', 6));
}

// Takes the list by value, which lets followAxisUnit pass peakList itself although peakList is
// assigned at the end. An empty list leaves an empty table with the titles of the current axis.
void PeakTableWidget::updatePeakTable(QVector<PeakRecord> peaks)
{
    table->clearContents();
    // clearContents removes the cell items but keeps the rows; setting the count to 0 removes the
    // rows too, while columns and titles stay.
    table->setRowCount(0);
    setHeaders(true);
    showMaxFwhm(true);

    const QFont font = tableCellFont(8);
    for (const PeakRecord &peak : peaks) {
        const int axis = ConfigManager::getInstance()->getXAxisType();
        // Wavelength position and fwhm are the starting values; the switch below replaces them
        // where the axis has fields of its own in the record. An axis type without a case keeps
        // both.
        double position = peak.peakWavelength;
        QString width = QString::number(peak.fwhm, 'f', 3);
        switch (axis) {
        case RamanShiftAxis:
            position = peak.peakRamanShift;
            width = QString::number(peak.crossingWidth, 'f', 3);
            break;
        case PixelAxis:
            position = peak.peakIndex;
            width = QString::number(qint64(peak.indexWidth));
            break;
        case WavenumberAxis:
            position = peak.peakWavenumber;
            break;
        default:
            break;
        }
        // The order is that of the titles in setHeaders. Position and intensity get six
        // significant digits, so 1332.4567 shows as "1332.46", and 1234567 as "1.23457e+06"; the
        // last three columns have three fixed decimals.
        const QStringList cells = {QString::number(position, 'g', 6),
                                   QString::number(peak.peakIntensity, 'g', 6),
                                   width,
                                   QString::number(peak.area, 'f', 3),
                                   QString::number(peak.centre, 'f', 3),
                                   QString::number(peak.centroid, 'f', 3)};
        const int row = table->rowCount();
        table->insertRow(row);
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(font);
            // The table takes ownership of the item and deletes it when the row goes.
            table->setItem(row, c, item);
        }
    }
    peakList = peaks;
}

// Writes each value to its label with six significant digits. The parameters begin with the centre
// while the labels begin with the intensity, so keep an eye on the order when changing either.
// Whether the box is visible or ticked plays no part.
void PeakTableWidget::showDynamicPeakInfo(double centre, double position, double intensity, double fwhm,
                                          double width10, double fs)
{
    peakIntensityLabel->setText(QString::number(intensity, 'g', 6));
    peakPositionLabel->setText(QString::number(position, 'g', 6));
    centreLabel->setText(QString::number(centre, 'g', 6));
    fwhmValueLabel->setText(QString::number(fwhm, 'g', 6));
    width10Label->setText(QString::number(width10, 'g', 6));
    fsLabel->setText(QString::number(fs, 'g', 6));
}

// setChecked emits toggled but not clicked, and redrawMarks hangs on clicked, so a tick set by the
// program does not trigger a redraw. A caller that wants the marks refreshed has to ask for it.
void PeakTableWidget::setPeakMarkingChecked(bool on)
{
    findPeakBox->setChecked(on);
}

void PeakTableWidget::setDynamicPeakBoxVisible(bool visible)
{
    dynamicPeakBox->setVisible(visible);
}

// Sets the tick along with the enabled state, so enabling ticks the box even if the operator had
// unticked it before.
void PeakTableWidget::setFindPeakBoxDisabled(bool disabled)
{
    findPeakBox->setEnabled(!disabled);
    findPeakBox->setChecked(!disabled);
}

bool PeakTableWidget::isPeakMarkingChecked() const
{
    return findPeakBox->isChecked();
}

bool PeakTableWidget::isSnrSelected() const
{
    return snrRadio->isChecked();
}

// The text just as it stands in the field, which may be empty or not a number; the parsed value is
// in snr.
QString PeakTableWidget::snrText() const
{
    return snrEdit->text();
}

QString PeakTableWidget::minPeakText() const
{
    return minPeakEdit->text();
}

bool PeakTableWidget::isDynamicPeakChecked() const
{
    return dynamicPeakBox->isChecked();
}

// Acts on the button that was switched on and ignores the one switched off. Without the early
// return the two signals of a single change would undo each other.
void PeakTableWidget::snrRadioClick(bool on)
{
    if (!on)
        return;
    snrEdit->setEnabled(true);
    minPeakEdit->setEnabled(false);
}

void PeakTableWidget::minRadioPeakClick(bool on)
{
    if (!on)
        return;
    snrEdit->setEnabled(false);
    minPeakEdit->setEnabled(true);
}

// Runs at each keystroke: typing 15 stores 1, then 15. Text that is not a whole decimal number, an
// empty field included, gives 0.
void PeakTableWidget::snrValueChanged()
{
    snr = snrEdit->text().toInt(nullptr, 10);
    ConfigManager::getInstance()->setSnr(snr);
}

void PeakTableWidget::minPeakValueChanged()
{
    minPeak = minPeakEdit->text().toInt(nullptr, 10);
    ConfigManager::getInstance()->setMinPeak(minPeak);
}

// The axis at the moment of typing decides which of the two settings is changed, by the same test
// as in showMaxFwhm. Unreadable text becomes 0, which showMaxFwhm(false) later replaces with the
// default.
void PeakTableWidget::fwhmValueChanged()
{
    ConfigManager *settings = ConfigManager::getInstance();
    const double value = maxFwhmEdit->text().toDouble();
    if (settings->getXAxisType() == RamanShiftAxis)
        settings->setFwhmShift(value);
    else
        settings->setFwhmWavelength(value);
}

// Writes the rows as they are displayed, with their rounding, so deleted rows are left out and the
// numbers equal those on the screen.
void PeakTableWidget::exportPeakInfo()
{
    Prompter *prompter = Prompter::instance();
    if (table->rowCount() == 0) {
        prompter->information(this, tr("问题"), tr("当前选择的光谱没有数据"));
        return;
    }
    ConfigManager *settings = ConfigManager::getInstance();
    const QString fileName =
        prompter->getSaveFileName(this, tr("保存文件"), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                  "CSV File(*.csv)");
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::SpectraExport, fileName);
    if (fileName.isEmpty()) {
        prompter->information(this, tr("问题"), tr("文件名为空"));
        return;
    }
    // These titles are plain literals without tr(), so the first line of the export stays the same
    // in every interface language.
    QString text = settings->getXAxisType() == RamanShiftAxis
                       ? " Raman Shift, Intensity, Half-Peak Width, Peak Area, Center, Centroid\n"
                       : " Wavelength, Intensity, Half-Peak Width, Peak Area, Center, Centroid\n";
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c) {
            QTableWidgetItem *item = table->item(row, c);
            cells << (item ? item->text() : QString());
        }
        // The cells need no quoting: QString::number prints in the C locale, with a point for
        // decimals and no group separators, so no cell written by updatePeakTable contains a
        // comma.
        text += cells.join(",") + "\n";
    }
    QString why;
    if (!writePeakExportFile(fileName, text.toUtf8(), &why)) {
        prompter->information(this, tr("保存失败"), tr("无法写入文件：") + fileName + "\n" + why);
        return;
    }
    prompter->information(this, tr("成功"), tr("图谱导出成功"));
}

void PeakTableWidget::delPeakInfo()
{
    // currentRow is -1 when no cell is current, for instance in an empty table.
    const int row = table->currentRow();
    if (row < 0) {
        Prompter::instance()->information(this, tr("问题"), tr("当前未选择任何峰位"), QMessageBox::Ok);
        return;
    }
    // Only the displayed row goes. Export follows the table and leaves it out, while anyone
    // reading peakList still finds the peak.
    table->removeRow(row);
}

// Calculates nothing here: it asks the record panel to show the current spectrum again, and new
// results arrive through updatePeakTable. Like redrawMarks it does nothing without a panel, but it
// asks for the current spectrum rather than the selected ones.
void PeakTableWidget::calcPeakInfo()
{
    if (DataSourcePanel *panel = host ? host->recordPanel() : nullptr)
        panel->viewCurSpectrum();
}
