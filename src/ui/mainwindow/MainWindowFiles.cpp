// The window's file side: spectrum files in through the import dialog or a drop, the selected
// record out through the clipboard, an image, a PDF report and the printer, and the switch that
// keeps the white-board references as files.

#include "ui/mainwindow/MainWindow.h"
#include "app/RegularFileReading.h"

#include "app/AppPaths.h"
#include "ui/widgets/ImageSaveName.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "app/FileDialogFolders.h"
#include "ui/fileformats/FileReaderManager.h"
#include "app/ImageFiles.h"
#include "ui/widgets/Prompter.h"
#include "app/ReplacementFile.h"
#include "app/SaveFileEnding.h"
#include "app/WorkbenchCodes.h"
#include "ui/mainwindow/SpectrumImportRules.h"
#include "records/SpectrumRecord.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/VisualizePanel.h"

#include "ui/plots/QcpInclude.h"
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QBuffer>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPixmap>
#include <QPrinter>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

#include <limits>

namespace {

// No empty last entry: every type the list offers imports.
const char *const ImportNameFilter =
    "CSV File(*.csv);; JCAMP - DX(*.dx *.jdx);; TXT File(*.txt);; MIC File(*.mic);; SPC File(*.spc)";

// The first line of a spectrum file, for its header test; empty when it cannot be read. Only
// plain files are opened: a dropped pipe or device would block the window on its first read.
QString firstLineOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // A header is short; a file without line ends is not read whole for it.
    const QByteArray line = file.readLine(64 * 1024);
    file.close();
    QString text = QString::fromUtf8(line);
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text;
}

bool writeImage(const QImage &image, const QString &path, const char *format, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, -1)) {
        *error = QObject::tr("图像编码失败");
        return false;
    }
    std::string why;
    if (!ReplacementFile::writeWhole(std::filesystem::path(QFile::encodeName(path).toStdString()), bytes.constData(),
                                     std::size_t(bytes.size()), &why)) {
        *error = QString::fromStdString(why);
        return false;
    }
    return true;
}

} // namespace

// ---- import ---------------------------------------------------------------------------------------

int MainWindow::applyImportHeader(const QString &firstPath, const QString &typeText, bool dropped)
{
    using namespace SpectrumImportRules;
    const QString raw = firstLineOf(firstPath);
    const QString line = dropped ? raw.toLower() : raw;
    qDebug() << "line:" << line;
    int unit = -1;
    if (headerApplies(firstPath))
        unit = headerAxisType(line, dropped ? Source::Drop : Source::Dialog);
    // A file that says what its x values are (JCAMP-DX XUNITS, SPC x type, a caption naming a
    // unit) is drawn on that axis: a UV-vis file in nanometres as wavelengths, an FT-IR file in
    // 1/CM as wavenumbers, and nobody is asked.
    const int declared = declaredAxisType(firstPath, typeText);
    if (declared >= 0)
        unit = declared;
    if (unit < 0)
        return -1;
    ConfigManager::getInstance()->setXAxisType(unit);
    if (VisualizePanel *panel = visualizePanel())
        panel->chooseUnit(unit);
    return declared;
}

int MainWindow::importAxisKind(int declared, bool dropped, std::function<bool()> *confirm)
{
    using namespace SpectrumImportRules;
    QString question;
    int kind = 0;
    if (!confirmation(declared >= 0 ? declared : ConfigManager::getInstance()->getXAxisType(),
                      dropped ? Source::Drop : Source::Dialog, &question, &kind))
        return -1;
    // Files that say what their x values are go on that axis; the operator is asked about the axis
    // shown only once a file was read that says nothing, never before files that are then refused.
    if (declared < 0) {
        *confirm = [this, question] {
            return Prompter::instance()->question(this, questionTitle(), question, QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes;
        };
    }
    return kind;
}

void MainWindow::showFirstPlotWithCheckedRecords()
{
    if (ui.plotTabWidget)
        ui.plotTabWidget->setCurrentIndex(0);
    if (ui.dataSourcePanel)
        ui.dataSourcePanel->viewSelSpectrum();
}

void MainWindow::showImportedRecords(int recordsBefore)
{
    // Imported spectra come in any unit and scale (absorbances of 0..2, counts of 60000): the
    // plot is fitted to them, as "自适应显示" does, or they may sit as a flat line at the edge.
    if (ui.dataSource && ui.dataSource->count() > recordsBefore)
        fitDisplayMode();
}

namespace {

// The status line after an import: what this import came to, in place of the last command's word.
QString importReport(const QString &name, const SpectrumImportResult &result)
{
    if (result.records > 0 && result.refusedFiles == 0)
        return MainWindow::tr("%1：完成，导入的谱图：%2").arg(name).arg(result.records);
    if (result.records > 0)
        return MainWindow::tr("%1：导入的谱图：%2，无法导入的文件：%3").arg(name).arg(result.records).arg(result.refusedFiles);
    if (result.cancelled)
        return MainWindow::tr("%1：已取消").arg(name);
    if (result.refusedFiles > 0)
        return MainWindow::tr("%1：未完成，无法导入的文件：%2").arg(name).arg(result.refusedFiles);
    return MainWindow::tr("%1：未完成，未导入谱图").arg(name);
}

} // namespace

QString MainWindow::importCommandName() const
{
    const QAction *open = action(WindowAction::openRawFileAct);
    return open ? QString(open->text()).remove('&') : tr("导入光谱数据");
}

void MainWindow::openRawFile()
{
    using namespace SpectrumImportRules;
    ConfigManager *store = ConfigManager::getInstance();
    const QString name = importCommandName();
    showCommandReport(commandReport.begin(name));
    QString chosenFilter;
    const QStringList files = Prompter::instance()->getOpenFileNamesAndFilter(
        this, tr("导入光谱数据"), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraImport), QString::fromLatin1(ImportNameFilter), &chosenFilter);
    if (files.isEmpty()) {
        showCommandReport(commandReport.end(false));
        showFirstPlotWithCheckedRecords();
        return;
    }
    const int declared = applyImportHeader(files.first(), chosenFilter, false);
    store->setLastImportPath(files.first());

    const int before = ui.dataSource ? ui.dataSource->count() : 0;
    // Nobody is asked what the x values are of files that will all be refused: the import
    // names them with their causes.
    if (!anyWillBeRead(files, chosenFilter)) {
        const SpectrumImportResult result = ui.fileReader->importSpectrumFiles(chosenFilter, files, ImportAxisWavelength);
        showCommandReport(commandReport.told(importReport(name, result)));
        showFirstPlotWithCheckedRecords();
        return;
    }
    std::function<bool()> confirm;
    const int kind = importAxisKind(declared, false, &confirm);
    SpectrumImportResult result;
    if (kind > 0)
        result = ui.fileReader->importSpectrumFiles(chosenFilter, files, kind, confirm);
    showCommandReport(commandReport.told(importReport(name, result)));
    showFirstPlotWithCheckedRecords();
    showImportedRecords(before);
}

void MainWindow::openRawFile(QStringList files)
{
    using namespace SpectrumImportRules;
    if (files.isEmpty())
        return;
    // Each dropped file is read as its own ending says; a drop of no file of a known ending is
    // refused as a whole. A dropped file of no known ending is named by the import.
    const QString typeText = dropTypeText(files);
    const int declared = applyImportHeader(files.first(), typeText, true);
    if (typeText.isEmpty()) {
        Prompter::instance()->warning(this, questionTitle(), wrongTypeText());
        return;
    }
    if (!anyWillBeRead(files, QString())) {
        showCommandReport(commandReport.begin(importCommandName()));
        const SpectrumImportResult result = ui.fileReader->importSpectrumFiles(QString(), files, ImportAxisWavelength);
        showCommandReport(commandReport.told(importReport(importCommandName(), result)));
        if (ui.dataSourcePanel)
            ui.dataSourcePanel->viewSelSpectrum();
        return;
    }
    std::function<bool()> confirm;
    const int kind = importAxisKind(declared, true, &confirm);
    if (kind < 0) {
        if (ui.dataSourcePanel)
            ui.dataSourcePanel->viewSelSpectrum();
        return;
    }
    const int before = ui.dataSource ? ui.dataSource->count() : 0;
    const QString name = importCommandName();
    showCommandReport(commandReport.begin(name));
    const SpectrumImportResult result = ui.fileReader->importSpectrumFiles(QString(), files, kind, confirm);
    showCommandReport(commandReport.told(importReport(name, result)));
    if (ui.dataSourcePanel)
        ui.dataSourcePanel->viewSelSpectrum();
    showImportedRecords(before);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasFormat("text/uri-list"))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data)
        return;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return;
    QStringList paths;
    for (const QUrl &url : urls)
        paths << url.toLocalFile();
    openRawFile(paths);
}

// ---- outputs of the selected record ------------------------------------------------------------

void MainWindow::copyDataClipboard()
{
    if (!hasSelectedSpectrum(true))
        return;
    if (ui.dataSourcePanel->currentItemChildCount() >= 3) {
        Prompter::instance()->information(this, tr("问题"), tr("包含多帧数据，请使用右键导出"));
        return;
    }
    if (ui.dataSourcePanel->copyCurSpectrum())
        Prompter::instance()->information(this, tr("成功"), tr("数据已经复制到剪贴板中"));
}

void MainWindow::saveImage()
{
    if (!hasSelectedSpectrum(true))
        return;
    const QString name = askImageSaveName(tr("保存文件"));
    if (name.isEmpty())
        return;
    VisualizePanel *panel = visualizePanel();
    if (!panel)
        return;
    // The plot at its on-screen size, scale 1, stamped 96 dots per inch.
    QImage image = panel->picture().toImage();
    const int dotsPerMeter = qRound(96 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QString error;
    if (!writeImage(image, name, ImageFiles::formatForName(name), &error))
        Prompter::instance()->warning(this, tr("保存失败"), tr("文件未能保存：%1\n%2").arg(name, error));
}

void MainWindow::savePDF()
{
    if (!hasSelectedSpectrum(true))
        return;
    FileReaderManager *files = ui.fileReader.get();
    QString name = files->getSaveFileName("PDF File(*.pdf);;", FileDialogFolders::Kind::Reports);
    if (name.isEmpty())
        return;
    // A name typed without the ending gets it, so the report is written where it was asked for.
    name = SaveFileEnding::withEnding(name, QStringLiteral("PDF File(*.pdf)"));
    VisualizePanel *panel = visualizePanel();
    if (!panel) {
        Prompter::instance()->warning(this, tr("保存失败"), tr("文件未能保存：%1\n%2").arg(name, tr("没有可保存的谱图。")));
        return;
    }
    const QPixmap picture = panel->picture();
    const QList<QUuid> checked = ui.dataSourcePanel->getCheckedSpectrumIds();
    if (checked.isEmpty()) {
        Prompter::instance()->information(this, tr("失败"), tr("请勾选需要保存的数据。"));
        return;
    }
    // The report tells of a spectrum the plot shows: the first checked one drawn there (a checked
    // record of another quantity is not drawn).
    QUuid reported = checked.first();
    for (const QUuid &id : checked) {
        const QCPGraph *graph = SpectrumPlotter::recordGraph(panel->plotterCanvas(), id);
        if (graph && graph->dataCount() > 0) {
            reported = id;
            break;
        }
    }
    const int index = ui.dataSource->indexOfId(reported);
    if (index < 0 || index >= ui.dataSource->count()) {
        Prompter::instance()->warning(this, tr("保存失败"), tr("文件未能保存：%1\n%2").arg(name, tr("勾选的谱图已不存在。")));
        return;
    }
    const SpectrumRecord &record = ui.dataSource->recordAt(index);
    const int integrationTime = record.value(RecordKey::IntgrTime).toInt();
    // A spectrum taken without a laser keeps "-" for both: the report leaves them out.
    const auto laserValue = [&record](const char *key) {
        bool ok = false;
        const double v = record.value(key).toString().toDouble(&ok);
        return ok && v > 0.0 ? v : std::numeric_limits<double>::quiet_NaN();
    };
    const double laserLevel = laserValue(RecordKey::LaserLevel);
    const double laserLength = laserValue(RecordKey::LaserLength);
    // The axes as the plot titles them, when and with what the spectrum was taken.
    FileReaderManager::ReportFacts facts;
    if (QCustomPlot *plot = panel->plotterCanvas()) {
        facts.xAxisTitle = plot->xAxis->label();
        facts.yAxisTitle = plot->yAxis->label();
        // The spectrometer's own intensity is counted: the report names the unit the title leaves out.
        if (facts.yAxisTitle == QCoreApplication::translate("VisualizePanel", "Intensity"))
            facts.yAxisTitle += QStringLiteral(" (") + tr("计数") + QLatin1Char(')');
    }
    facts.dateTime = record.value(RecordKey::CreateDate).toString();
    if (facts.dateTime.isEmpty())
        facts.dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    facts.spectrometer = record.value(RecordKey::Device).toString();
    facts.averages = record.value(RecordKey::AverageNumber).toString();
    if (!files->exportPdfReport(name, picture, integrationTime, laserLevel, laserLength, facts))
        Prompter::instance()->warning(this, tr("保存失败"), tr("文件未能保存：%1\n%2").arg(name, files->lastError()));
}

void MainWindow::printFile()
{
    if (!hasSelectedSpectrum(true))
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The page shows the plot of the current display mode.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        if (VisualizePanel *panel = visualizePanel())
            panel->printPage(target);
    });
    preview.setWindowState(preview.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    preview.setWindowTitle(tr(" 打印预览"));
    // The preview's own bar prints and pages; a Close button of its own is the way back without printing.
    if (QLayout *layout = preview.layout()) {
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &preview);
        buttons->setObjectName(QStringLiteral("previewButtons"));
        connect(buttons, &QDialogButtonBox::rejected, &preview, &QDialog::reject);
        layout->addWidget(buttons);
    }
    Prompter::instance()->execDialog(&preview);
}

// ---- switches -----------------------------------------------------------------------------------

void MainWindow::onWhiteboardSaveLocalTriggered(bool on)
{
    ConfigManager::getInstance()->setWhiteboardSaveLocal(on);
    if (ui.devicePanel)
        ui.devicePanel->referenceStore().setWhiteboardSaveLocal(on);
}
