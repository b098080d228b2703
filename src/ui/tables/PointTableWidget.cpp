/*
 * Shows the values of the plotted spectra at a point, steps from peak to peak, and computes the
 * area between two limits. The controls are built late, by ensureControls, on the first showing or
 * the first call that needs them; until then titles and ramanRows hold what the table and rows
 * will start with. A search reads the peaks and the plot panel from the host, moves the plot's
 * marker and fills the peak fields. The area comes from the record panel's current spectrum. Host,
 * plot panel and record panel may each be null, and the actions then do nothing.
 */
#include "ui/tables/PointTableWidget.h"
#include "app/FileDialogFolders.h"

#include "app/ConfigManager.h"
#include "ui/records/DataSourcePanel.h"
#include "processing/PointLookup.h"
#include "ui/tables/PointTableHost.h"
#include "ui/widgets/PageScrollArea.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WrappingHeaderView.h"
#include "app/ReplacementFile.h"
#include "app/TipSink.h"
#include "ui/plots/VisualizePanel.h"
#include "app/WorkbenchCodes.h"

#include "ui/widgets/TableCellFont.h"
#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>


#include <string>

// The header only declares this destructor, so whatever derives from PointTableHost, a test's
// stand-alone host included, has to link this unit.
PointTableHost::~PointTableHost() = default;

namespace {
constexpr int RowSpacing = 15;
constexpr int TipMs = 1000;

// Reads a field as a number, ignoring blanks around it. Empty or unreadable text gives 0, so
// callers cannot tell it from a typed 0. The decimal sign is a point: " 520.5 " gives 520.5, while
// "520,5" gives 0.
double fieldNumber(const QLineEdit *edit)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}
} // namespace

PointTableWidget::PointTableWidget(QMainWindow *owner, PointTableHost *host, TipSink *tips)
    : QTabWidget(owner), tips(tips), host(host)
{
    // A plain page: the tab bar of the base stays out of sight. Its controls come on its first
    // showing, into the page or into the scroll area the window puts the page's layout in.
    page = new QWidget(this);
    // The layout is made now, though empty, because createControls relies on the page having one
    // and on its being a QVBoxLayout.
    new QVBoxLayout(page);
    addTab(page, QString());
    tabBar()->hide();

    saveMenu = new QMenu(this);
    // Owned by this widget and not by the menu, which lets showSaveMenu clear the menu without
    // deleting the action.
    saveAction = new QAction(tr("导出数据"), this);
    saveMenu->setObjectName(QStringLiteral("saveMenu"));
    saveAction->setObjectName(QStringLiteral("saveAction"));

    // Kept in members because there are no controls yet to apply them to; createControls reads
    // both at its end.
    ramanRows = ConfigManager::getInstance()->getXAxisType() == XAXIS_RAMAN_SHIFT;
    titles = ramanRows ? QStringList{tr("名称"), tr("拉曼位移(cm-1)"), tr("峰强")}
                       : QStringList{tr("名称"), tr("波长(nm)"), tr("峰强")};

    connect(saveAction, &QAction::triggered, this, &PointTableWidget::savePointTable);
    // The panel is taken once, so axisChanged follows the panel that was current at construction.
    // searchPeak and gotoPointFunc ask the host anew on each call.
    axisPanel = host ? host->currentPlotPanel() : nullptr;
    if (axisPanel)
        connect(axisPanel, &VisualizePanel::viewModeChange, this, &PointTableWidget::axisChanged);
}

// show() and hide() both end up here, which makes it the place to build the controls just before
// the base class shows the page. Hiding builds nothing.
void PointTableWidget::setVisible(bool visible)
{
    if (visible)
        ensureControls();
    QTabWidget::setVisible(visible);
}

// The table serves as the sign that all controls exist, as createControls makes it first and the
// rest in the same call. The const_cast lets const readers such as tableText build on demand; it
// relies on the widget not being a const object itself.
void PointTableWidget::ensureControls() const
{
    if (!table)
        const_cast<PointTableWidget *>(this)->createControls();
}

void PointTableWidget::createControls()
{
    // Made in the order the page lays them out, which is the Tab key's order through it. In the
    // window the page's layout is in a scroll area by now: the controls go into contents of their
    // own there, which take the area's place in that order and are fitted to the side.
    QLayout *pageLayout = page->layout();
    // The area is recognised only when it is the sole item of the page's layout. In any other
    // case, an empty layout included, the result is null and the controls go straight into the
    // page.
    auto *area = pageLayout->count() == 1 ? qobject_cast<PageScrollArea *>(pageLayout->itemAt(0)->widget()) : nullptr;
    QWidget *contents = page;
    if (area) {
        contents = new QWidget(area->viewport());
        contents->setObjectName(QStringLiteral("pageContents"));
    }
    // Three columns, matching the title lists and the cells in showPointValues. From here on table
    // is set, so ensureControls will not start a second build.
    table = new QTableWidget(0, 3, contents);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // A translated title is longer than the column made for the Chinese one: the columns share the
    // side's width, filling it, each at least as wide as its values, its title in lines where the
    // side is narrow.
    WrappingHeaderView::install(table)->setFillsWidth(true);
    // With this policy a right click makes the table emit customContextMenuRequested, which opens
    // the save menu, instead of handling the event itself.
    table->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *gotoLabel = new QLabel(tr("查看指定坐标数值"), contents);
    gotoEdit = new QLineEdit(contents);
    gotoButton = new QPushButton(tr("查看"), contents);
    auto *gotoRow = new QHBoxLayout;
    gotoRow->setSpacing(RowSpacing);
    gotoRow->addWidget(gotoLabel);
    gotoRow->addWidget(gotoEdit);
    gotoRow->addWidget(gotoButton);

    leftButton = new QPushButton(tr("<<-- 向左寻峰 "), contents);
    rightButton = new QPushButton(tr(" 向右寻峰 -->>"), contents);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(RowSpacing);
    searchRow->addWidget(leftButton);
    searchRow->addWidget(rightButton);

    // Holds the fields for both kinds of axis; showAxisRows hides the two rows that do not apply.
    peakBox = new QGroupBox(tr("峰位 [右键选择]"), contents);
    wavelengthLabel = new QLabel(tr("波长:"), peakBox);
    wavelengthEdit = new QLineEdit(peakBox);
    ramanLabel = new QLabel(tr("拉曼位移:"), peakBox);
    ramanEdit = new QLineEdit(peakBox);
    widthNmLabel = new QLabel(tr("半峰宽（nm）:"), peakBox);
    widthNmEdit = new QLineEdit(peakBox);
    widthCmLabel = new QLabel(tr("半峰宽（cm-1）:"), peakBox);
    widthCmEdit = new QLineEdit(peakBox);
    auto *peakForm = new QFormLayout(peakBox);
    peakForm->addRow(wavelengthLabel, wavelengthEdit);
    peakForm->addRow(ramanLabel, ramanEdit);
    peakForm->addRow(widthNmLabel, widthNmEdit);
    peakForm->addRow(widthCmLabel, widthCmEdit);

    areaBox = new QGroupBox(tr("计算峰面积"), contents);
    auto *startLabel = new QLabel(tr("起始拉曼"), areaBox);
    startEdit = new QLineEdit(areaBox);
    auto *endLabel = new QLabel(tr("结束拉曼"), areaBox);
    endEdit = new QLineEdit(areaBox);
    auto *areaLabel = new QLabel(tr("峰面积"), areaBox);
    areaEdit = new QLineEdit(areaBox);
    calcButton = new QPushButton(tr("计算"), areaBox);
    auto *areaGrid = new QGridLayout(areaBox);
    areaGrid->addWidget(startLabel, 0, 0);
    areaGrid->addWidget(startEdit, 0, 1);
    areaGrid->addWidget(endLabel, 1, 0);
    areaGrid->addWidget(endEdit, 1, 1);
    areaGrid->addWidget(areaLabel, 2, 0);
    areaGrid->addWidget(areaEdit, 2, 1);
    areaGrid->addWidget(calcButton, 3, 1);

    // Fresh contents need a layout of their own, while the page already has one. The static_cast
    // is unchecked and holds because the constructor gave the page a QVBoxLayout; change both
    // together.
    auto *layout = area ? new QVBoxLayout(contents) : static_cast<QVBoxLayout *>(pageLayout);
    layout->addWidget(table);
    layout->addLayout(gotoRow);
    layout->addLayout(searchRow);
    layout->addWidget(peakBox);
    layout->addWidget(areaBox);

    // Scripts and tests find the controls by these names.
    const std::pair<QObject *, const char *> named[] = {
        {table, "table"}, {peakBox, "peakBox"}, {wavelengthLabel, "wavelengthLabel"},
        {wavelengthEdit, "wavelengthEdit"}, {ramanLabel, "ramanLabel"}, {ramanEdit, "ramanEdit"},
        {widthNmLabel, "widthNmLabel"}, {widthNmEdit, "widthNmEdit"}, {widthCmLabel, "widthCmLabel"},
        {widthCmEdit, "widthCmEdit"}, {areaBox, "areaBox"}, {startEdit, "startEdit"}, {endEdit, "endEdit"},
        {areaEdit, "areaEdit"}, {calcButton, "calcButton"}, {leftButton, "leftButton"}, {rightButton, "rightButton"},
        {gotoEdit, "gotoEdit"}, {gotoButton, "gotoButton"}};
    for (const auto &n : named)
        n.first->setObjectName(QLatin1String(n.second));

    // The titles and the axis rows of this moment: those of the axis at construction, or what
    // the window and the axis switch set since.
    table->setHorizontalHeaderLabels(titles);
    // Has to come after all the labels and fields are made: with table set, showAxisRows no longer
    // returns early and touches each of them.
    showAxisRows(ramanRows);

    connect(leftButton, &QPushButton::clicked, this, &PointTableWidget::leftPeakFunc);
    connect(rightButton, &QPushButton::clicked, this, &PointTableWidget::rightPeakFunc);
    connect(calcButton, &QPushButton::clicked, this, &PointTableWidget::calcFunc);
    connect(table, &QTableWidget::customContextMenuRequested, this, &PointTableWidget::showSaveMenu);
    connect(gotoButton, &QPushButton::clicked, this, &PointTableWidget::gotoPointFunc);
    if (area) {
        // Handed over once the contents are complete. Qt's QScrollArea switches background filling
        // on for a widget it is given, so turning it off has to come after this call.
        area->setPageWidget(contents);
        contents->setAutoFillBackground(false);
    }
}

void PointTableWidget::setTitles(const QStringList &newTitles)
{
    setHeaders(newTitles);
}

void PointTableWidget::setCurrentPointIndex(int index)
{
    currentIndex = index;
}

// Reads the titles back from the table rather than from titles, building the controls if
// necessary. A column without a header item gives an empty string, so the list has one entry per
// column.
QStringList PointTableWidget::headerTitles() const
{
    ensureControls();
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(c);
        out << (item ? item->text() : QString());
    }
    return out;
}

// Stores the titles in every case and applies them only if the table exists, so calls made before
// the first showing are not lost.
void PointTableWidget::setHeaders(const QStringList &headers)
{
    titles = headers;
    if (table)
        table->setHorizontalHeaderLabels(headers);
}

// Sets the titles from the axis in ConfigManager; an axis type without a case gets the wavelength
// titles. showPeakInfo and showPointValues call it, so the titles are brought up to date whenever
// new values arrive.
void PointTableWidget::setAxisHeaders()
{
    switch (ConfigManager::getInstance()->getXAxisType()) {
    case XAXIS_RAMAN_SHIFT:
        setHeaders({tr("名称"), tr("拉曼位移(cm-1)"), tr("峰强")});
        break;
    case XAXIS_PIXEL:
        setHeaders({tr("名称"), tr("像素"), tr("峰强")});
        break;
    case XAXIS_WAVENUMBER:
        setHeaders({tr("名称"), tr("波数(cm-1)"), tr("峰强")});
        break;
    default:
        setHeaders({tr("名称"), tr("波长(nm)"), tr("峰强")});
        break;
    }
}

// Switches between the pair of rows in cm-1 and the pair in nm; exactly one pair is shown, and
// every axis other than Raman shift gets the nm pair. Before the controls exist the choice is only
// remembered.
void PointTableWidget::showAxisRows(bool ramanShift)
{
    ramanRows = ramanShift;
    if (!table)
        return;
    ramanLabel->setVisible(ramanShift);
    ramanEdit->setVisible(ramanShift);
    widthCmLabel->setVisible(ramanShift);
    widthCmEdit->setVisible(ramanShift);
    wavelengthLabel->setVisible(!ramanShift);
    wavelengthEdit->setVisible(!ramanShift);
    widthNmLabel->setVisible(!ramanShift);
    widthNmEdit->setVisible(!ramanShift);
}

// Besides swapping the rows this empties all four fields, hidden ones too, so that the peak chosen
// before the switch does not stay on display. The table's rows and titles are left alone.
void PointTableWidget::axisChanged(int unit)
{
    showAxisRows(unit == XAXIS_RAMAN_SHIFT);
    if (!table)
        return;
    wavelengthEdit->clear();
    ramanEdit->clear();
    widthNmEdit->clear();
    widthCmEdit->clear();
}

// Fills all four fields whichever pair is visible, each with three decimals: 520.5 shows as
// "520.500".
void PointTableWidget::showPeakInfo(double wavelength, double ramanShift, double widthNm, double widthCm)
{
    ensureControls();
    setAxisHeaders();
    ramanEdit->setText(QString::number(ramanShift, 'f', 3));
    wavelengthEdit->setText(QString::number(wavelength, 'f', 3));
    widthNmEdit->setText(QString::number(widthNm, 'f', 3));
    widthCmEdit->setText(QString::number(widthCm, 'f', 3));
}

// Replaces all rows with one per entry of positions. positions2 supplies the displayed position on
// the Raman-shift axis, positions on every other one.
void PointTableWidget::showPointValues(const QStringList &names, const QVector<double> &positions,
                                       const QVector<double> &positions2, const QVector<double> &values)
{
    ensureControls();
    table->clearContents();
    table->setRowCount(0);
    const bool ramanShift = ConfigManager::getInstance()->getXAxisType() == XAXIS_RAMAN_SHIFT;
    setAxisHeaders();
    const QVector<double> &shown = ramanShift ? positions2 : positions;
    const QFont font = tableCellFont(8);
    for (int t = 0; t < positions.size(); ++t) {
        const int row = table->rowCount();
        table->insertRow(row);
        // value(t) returns a default beyond the end, so a shorter list does not stop the loop:
        // with three positions and two values, the third row shows the value "0". A missing name
        // leaves its cell empty.
        const QString cells[3] = {names.value(t), QString::number(shown.value(t), 'f', 3),
                                  QString::number(values.value(t), 'g', 6)};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            item->setFont(font);
            table->setItem(row, c, item);
        }
    }
    table->resizeRowsToContents();
}

void PointTableWidget::leftPeakFunc()
{
    searchPeak(PEAK_SEARCH_LEFT);
}

void PointTableWidget::rightPeakFunc()
{
    searchPeak(PEAK_SEARCH_RIGHT);
}

void PointTableWidget::showTip(const QString &text)
{
    if (tips)
        tips->showTip(text, TipMs);
}

// Finds the next peak in the given direction from the position selected on the plot and makes it
// the selected one. The checks run in order: no panel ends silently, an empty list gives a tip,
// and the pixel axis gives a message box.
void PointTableWidget::searchPeak(int direction)
{
    VisualizePanel *panel = host ? host->currentPlotPanel() : nullptr;
    if (!panel)
        return;
    const QVector<PeakRecord> peaks = host->peaks();
    if (peaks.isEmpty()) {
        showTip(tr("未找到峰信息"));
        return;
    }
    const int unit = ConfigManager::getInstance()->getXAxisType();
    if (unit == XAXIS_PIXEL) {
        Prompter::instance()->information(this, tr("问题"), tr("不支持在PIXEL坐标轴下进行寻峰"), QMessageBox::Ok);
        return;
    }
    // A marked peak carries only the position of the axis it was marked on.
    QVector<double> positions;
    positions.reserve(peaks.size());
    // One position per peak in the same order, without skipping, so the index found in positions
    // is also valid for peaks.
    for (const PeakRecord &peak : peaks)
        positions.append(peak.positionOn(unit));
    const int taken = nextPeakIndex(positions, panel->selectedPosition(), direction);
    // A negative index means there is no further peak on that side; the selection, marker and
    // fields stay as they were.
    if (taken < 0) {
        showTip(tr("未找到峰信息"));
        return;
    }
    const double p = positions.at(taken);
    panel->selectPosition(p);
    // A position of zero or below is selected but gets no marker line, and neither the table nor
    // the fields are filled for it.
    if (p <= 0)
        return;
    const PeakRecord &peak = peaks.at(taken);
    panel->setMarkerLine(p);
    panel->listValuesAt(p);
    showPeakInfo(peak.peakWavelength, peak.peakRamanShift, peak.fwhm, peak.wavenumberWidth);
    panel->refresh();
}

// Marks the typed position and lists the values there, without looking for a peak. The peak fields
// and the plot's selected position are not touched.
void PointTableWidget::gotoPointFunc()
{
    ensureControls();
    VisualizePanel *panel = host ? host->currentPlotPanel() : nullptr;
    if (!panel)
        return;
    const double x = fieldNumber(gotoEdit);
    panel->setMarkerLine(x);
    panel->listValuesAt(x);
}

// Works on the record panel's current spectrum and not on the list of peaks, so the limits may be
// chosen freely. An empty limit is read as 0. An area of 12.3456 is shown as "12.346"; with no
// data the field keeps its earlier content.
void PointTableWidget::calcFunc()
{
    ensureControls();
    DataSourcePanel *records = host ? host->recordPanel() : nullptr;
    if (!records)
        return;
    QVector<double> x;
    QVector<double> y;
    records->getCurrentSpectrum(x, y);
    if (x.isEmpty())
        return;
    const double area = peakAreaBetween(x, y, fieldNumber(startEdit), fieldNumber(endEdit));
    areaEdit->setText(QString::number(area, 'f', 3));
}

// The point passed in is relative to the table and is not used; the menu opens at the cursor's
// screen position. Clearing before adding keeps the menu at one entry however often it is opened.
void PointTableWidget::showSaveMenu(const QPoint &)
{
    saveMenu->clear();
    saveMenu->addAction(saveAction);
    Prompter::instance()->execMenu(saveMenu, QCursor::pos());
}

// Builds the text from the displayed cells, so numbers carry the table's rounding. A comma follows
// each cell, the last one too: a row reads "name,520.000,1234," while the title line ends without
// one. An empty table gives the title line alone.
QString PointTableWidget::tableText() const
{
    ensureControls();
    const bool ramanShift = ConfigManager::getInstance()->getXAxisType() == XAXIS_RAMAN_SHIFT;
    QString text = tr("名称") + "," + (ramanShift ? tr("拉曼位移(cm-1)") : tr("波长(nm)")) + "," + tr("峰强") + "\n";
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(row, c);
            text += (item ? item->text() : QString()) + ",";
        }
        text += "\n";
    }
    return text;
}

void PointTableWidget::savePointTable()
{
    Prompter *prompter = Prompter::instance();
    const QString fileName = prompter->getSaveFileName(nullptr, tr("保存文件"),
                                                       FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                                       "CSV File(*.csv)");
    // An empty name ends the export without a message, and before the folder is remembered.
    if (fileName.isEmpty())
        return;
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::SpectraExport, fileName);
    const QByteArray bytes = tableText().toUtf8();
    std::string error;
    // Success is silent; a failure shows the file name together with the reason that writeWhole
    // put into error.
    if (!ReplacementFile::writeWhole(QFile::encodeName(fileName).toStdString(), bytes.constData(),
                                     static_cast<std::size_t>(bytes.size()), &error)) {
        prompter->information(this, tr("保存失败"),
                              tr("文件未能保存：%1\n%2").arg(fileName, QString::fromStdString(error)));
    }
}
