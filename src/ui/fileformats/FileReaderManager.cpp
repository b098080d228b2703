/*
 * Gathers the program's file input and output behind one object: spectrum import, x axis
 * conversion, file pickers, text and CSV files, images as text, and PDF reports. Much of it is
 * forwarded: CSV work goes to SpectrumCsvText, importing to the installed SpectrumImportTarget,
 * and dialogs to Prompter. The conversions take the laser wavelength from the host and fall back
 * to a default with a tip when it is unusable. Text files and PDFs are written through replacement
 * targets, and their failures leave a message in the shared failure member, which lastError
 * returns.
 */
#include "ui/fileformats/FileReaderManager.h"
#include "app/FileDialogFolders.h"

#include "app/ConfigManager.h"
#include "fileformats/Gramsspc.h"
#include "fileformats/JcampDx.h"
#include "ui/widgets/Prompter.h"
#include "app/ReplacementFile.h"
#include "ui/fileformats/ReplacementPdf.h"
#include "fileformats/SpectrumCsvText.h"
#include "app/TipSink.h"
#include "app/WorkbenchCodes.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Created by the first getInstance and freed by resetInstance. Managers built directly through the
// constructor are independent of it.
FileReaderManager *theManager = nullptr;

// The organisation of exported JCAMP-DX files comes from the settings, from
// program start on, whichever part of the program writes the first file.
[[maybe_unused]] const bool jcampOrganisationInstalled = [] {
    // A function is installed, not a value, so the configuration is read when the provider is
    // called and a changed name can take effect.
    JcampDx::setOrganisationNameProvider([] {
        return ConfigManager::getInstance()->getOrganisationName().toUtf8().toStdString();
    });
    return true;
}();

// The refusals the SPC reader only returns are logged with the program's other messages.
[[maybe_unused]] const bool spcDiagnosticsInstalled = [] {
    Gramsspc::setDiagnosticSink([](const std::string &text) { qDebug().noquote() << QString::fromStdString(text); });
    return true;
}();

// Six significant digits without trailing zeros: 785.0 becomes "785" and 532.123456 becomes
// "532.123".
QString number6(double v)
{
    return QString::number(v, 'g', 6);
}

// Turns the infinity of a division by zero into NaN, so that a point without a valid conversion is
// marked but keeps its place. NaN and finite values pass through unchanged.
double finiteOrNan(double v)
{
    return std::isinf(v) ? std::numeric_limits<double>::quiet_NaN() : v;
}

std::filesystem::path toFsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

FileReaderManager *FileReaderManager::getInstance()
{
    if (!theManager)
        theManager = new FileReaderManager();
    return theManager;
}

// Pointers obtained from getInstance earlier are invalid afterwards. The next getInstance builds a
// new manager, on which the tip sink and the spectrum import have to be set again.
void FileReaderManager::resetInstance()
{
    delete theManager;
    theManager = nullptr;
}

const FileReaderHost &FileReaderManager::noHost()
{
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held for as long as needed.
    static const FileReaderHost none;
    return none;
}

FileReaderManager::FileReaderManager(const FileReaderHost &host, QObject *parent)
    : QObject(parent), host(host)
{
}

QString FileReaderManager::lastError() const
{
    // The text of the latest recorded failure. A successful writeTextFile or PDF report does not
    // clear it, so it is meaningful only right after a call that failed.
    return failure;
}

void FileReaderManager::setTipSink(TipSink *sink)
{
    tipSink = sink;
}

double FileReaderManager::laserWavelength() const
{
    return host.laserWavelength();
}

void FileReaderManager::showTip(const QString &text, int ms)
{
    // A sink set explicitly wins. Otherwise the first top-level widget that also implements
    // TipSink is used, and without one the text goes to the debug log. The qApp test keeps the
    // widget search from running before an application object exists.
    TipSink *target = tipSink;
    if (!target && qApp) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if ((target = dynamic_cast<TipSink *>(w)))
                break;
        }
    }
    if (target)
        target->showTip(text, ms);
    else
        qDebug() << text;
}

// ---- spectrum import --------------------------------------------------------------------

void FileReaderManager::setSpectrumImport(std::unique_ptr<SpectrumImportTarget> import)
{
    // Takes ownership; a target installed earlier is destroyed.
    spectrumImport = std::move(import);
}

SpectrumImportResult FileReaderManager::importSpectrumFiles(QString typeText, QStringList paths, int axisKind)
{
    // The empty function stands for no axis confirmation.
    return importSpectrumFiles(std::move(typeText), std::move(paths), axisKind, {});
}

SpectrumImportResult FileReaderManager::importSpectrumFiles(QString typeText, QStringList paths, int axisKind,
                                                            std::function<bool()> confirmAxis)
{
    if (!spectrumImport) {
        failure = QStringLiteral("spectrum import: no record store to import into");
        qWarning() << failure;
        SpectrumImportResult none;
        // With no target installed, every given path counts as refused, so a caller adding up the
        // results still accounts for all files.
        none.refusedFiles = int(paths.size());
        return none;
    }
    // The manager passes itself along so that the target can use its readers and conversions.
    return spectrumImport->importSpectrumFiles(*this, typeText, paths, axisKind, confirmAxis);
}

QString FileReaderManager::fileNameWithExtension(const QString &path)
{
    // Only '/' separates folders here: "a/b/c.csv" gives "c.csv", and a path ending in '/' gives
    // an empty name.
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString FileReaderManager::fileNameWithoutExtension(const QString &path)
{
    const int slash = path.lastIndexOf('/');
    const int dot = path.lastIndexOf('.');
    // With a folder in the path the name is cut at the last dot: "/d/run.1.csv" gives "run.1". A
    // dot that belongs to a folder is ignored, so "/d.x/run" gives "run". A bare name goes to
    // baseName below, which cuts at the first dot: "run.1.csv" gives "run".
    if (slash >= 0 && dot > 0) {
        if (dot > slash)
            return path.mid(slash + 1, dot - slash - 1);
        return path.mid(slash + 1);
    }
    return QFileInfo(path).baseName();
}

FileReaderManager::AxisSet FileReaderManager::axisSet(const QVector<double> &x, int axisKind)
{
    // Read once, so that the tip and the conversion are based on the same value.
    const double laser = laserWavelength();
    tellUnknownLaser(laser);
    return axisSetAt(x, axisKind, usableLaser(laser));
}

namespace {
// Type 2 turns wavelengths in nm into Raman shifts in cm^-1, type 3 swaps nm and absolute
// wavenumbers in either direction, and any other type turns shifts back into nm. The factor 1e7 is
// the number of nm in a cm. With a 785 nm laser (12738.85 cm^-1), 850 nm is 11764.71 cm^-1, a
// shift of 974.15; type 1 brings 974.15 back to 850 nm.
QVector<double> convertedAt(const QVector<double> &x, int type, double laser)
{
    const double scale = 1e7;
    const double laserWavenumber = scale / laser;
    QVector<double> out;
    out.reserve(x.size());
    for (double v : x) {
        double r;
        if (type == 2)
            r = laserWavenumber - scale / v;
        else if (type == 3)
            r = scale / v;
        else
            r = scale / (laserWavenumber - v);
        // One value is appended per input, even for a shift equal to the laser wavenumber, where
        // the division has no finite result. The axes therefore stay the same length as the
        // spectrum.
        out.append(finiteOrNan(r));
    }
    return out;
}
} // namespace

// Keeps the given axis exactly as it came and derives the other two, using wavelengths as the
// common step, since the conversions to shifts and wavenumbers start from nm. The laser has to be
// usable already; axisSet ensures this through usableLaser.
FileReaderManager::AxisSet FileReaderManager::axisSetAt(const QVector<double> &x, int axisKind, double laser)
{
    AxisSet set;
    if (axisKind == ImportAxisRamanShift) {
        set.ramanShifts = x;
        set.wavelengths = convertedAt(set.ramanShifts, 1, laser);
        set.wavenumbers = convertedAt(set.wavelengths, 3, laser);
    } else if (axisKind == ImportAxisWavenumber) {
        set.wavenumbers = x;
        set.wavelengths.resize(x.size());
        for (int i = 0; i < x.size(); ++i)
            set.wavelengths[i] = 1e7 / x[i];
        // Only the shifts need the laser in this branch; wavelength and wavenumber are plain
        // reciprocals of each other.
        set.ramanShifts = convertedAt(set.wavelengths, 2, laser);
    } else {
        // Any axis kind other than the two above is taken as wavelengths in nm.
        set.wavelengths = x;
        set.ramanShifts = convertedAt(set.wavelengths, 2, laser);
        set.wavenumbers = convertedAt(set.wavelengths, 3, laser);
    }
    // A flat line of the same length as the axes.
    set.zeros = QVector<double>(set.wavelengths.size(), 0.0);
    return set;
}

double FileReaderManager::usableLaser(double laser)
{
    // Zero, negative values, anything below 1 nm, NaN and infinity are replaced by 785.0. NaN
    // fails the comparison, so it needs no test of its own.
    return laser >= 1.0 && std::isfinite(laser) ? laser : 785.0;
}

void FileReaderManager::tellUnknownLaser(double laser)
{
    // Must stay the exact opposite of the test in usableLaser, or the tip would no longer match
    // the value used. Writing !(laser >= 1.0) instead of laser < 1.0 is what catches NaN.
    if (!(laser >= 1.0) || !std::isfinite(laser))
        showTip(tr("未知的中心波长,将使用'785.0'nm计算."), 500);
}

// ---- x axes ---------------------------------------------------------------------------

QVector<double> FileReaderManager::convertXAxis(QVector<double> x, int type)
{
    const double laser = laserWavelength();
    tellUnknownLaser(laser);
    return convertedAt(x, type, usableLaser(laser));
}

// ---- folders and pickers ------------------------------------------------------------------

QStringList FileReaderManager::listDirectoryFiles(QString folder, QStringList nameFilters)
{
    return SpectrumCsvText::listDirectoryFiles(folder, nameFilters);
}

QString FileReaderManager::selectDirectory(QWidget *parent)
{
    // Empty texts select the default caption and start folder.
    return selectDirectoryWithCaption(parent, QString(), QString());
}

QString FileReaderManager::selectDirectoryWithCaption(QWidget *parent, QString caption, QString startFolder)
{
    if (caption.isEmpty())
        caption = tr("选择文件夹");
    if (startFolder.isEmpty())
        startFolder = FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport);
    // Unlike getSaveFileName, this method does not itself remember the chosen folder.
    return Prompter::instance()->getExistingDirectory(parent, caption, startFolder);
}

QString FileReaderManager::getSaveFileName(QString nameFilter, FileDialogFolders::Kind kind)
{
    const QString path =
        Prompter::instance()->getSaveFileName(nullptr, QString(), FileDialogFolders::startFolder(kind), nameFilter);
    FileDialogFolders::rememberFile(kind, path);
    return path;
}

bool FileReaderManager::makePath(QString path)
{
    if (path.isEmpty())
        return false;
    // An existing path succeeds only if it is a folder; a plain file of that name gives false.
    // Otherwise the folder is created along with any missing parents.
    QFileInfo info(path);
    if (info.exists())
        return info.isDir();
    return QDir().mkpath(path);
}

bool FileReaderManager::writeTextFile(const QString &path, const QString &text)
{
    // Also the way a cancelled save dialog ends: getSaveFileName hands on an empty path, and the
    // caller gets false with this text.
    if (path.isEmpty()) {
        failure = tr("no file chosen");
        return false;
    }
    // Written as UTF-8 without a byte order mark. The length is passed separately, so the text is
    // not cut at an embedded zero character.
    const QByteArray bytes = text.toUtf8();
    std::string error;
    if (!ReplacementFile::writeWhole(toFsPath(path), bytes.constData(), std::size_t(bytes.size()), &error)) {
        failure = QString::fromStdString(error);
        qWarning().noquote() << "not written:" << failure;
        return false;
    }
    return true;
}

bool FileReaderManager::saveTextFile(QString text, QString nameFilter)
{
    return writeTextFile(getSaveFileName(nameFilter), text);
}

// ---- images as text -------------------------------------------------------------------------

QString FileReaderManager::pixmapToBase64(QPixmap image)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // This is Qt's stream form of a pixmap, not a bare image file in Base64, so the text has to be
    // read back with pixmapFromBase64. Neither method sets a stream version; both use the default
    // of the Qt in use, and a change has to be made in both.
    stream << image;
    return QString::fromLatin1(bytes.toBase64());
}

QPixmap FileReaderManager::pixmapFromBase64(QString text)
{
    QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QPixmap image;
    stream >> image;
    // Text that ends too early leaves the stream in an error state, and the caller then gets a
    // null pixmap instead of a partly read one.
    return stream.status() == QDataStream::Ok ? image : QPixmap();
}

// ---- spectrum report ------------------------------------------------------------------------

QString FileReaderManager::buildReportHtml(QString imagePath, int imageWidth, int imageHeight, int integrationTime,
                                           double laserPower, double laserWavelength, const ReportFacts &facts)
{
    // An empty value drops its whole row, so unknown facts leave no bare label in the report.
    // Values are escaped because they may contain characters such as '<'; labels are inserted as
    // they are.
    const auto row = [](const QString &label, const QString &value) {
        return value.isEmpty() ? QString()
                               : "<tr ><td colspan = \"8\" align=\"left\">" + label + value.toHtmlEscaped() + "</td></tr>";
    };
    // A plot without width has no height to keep in proportion.
    const double height = imageWidth > 0 ? 700.0 / imageWidth * imageHeight : 0.0;
    QString html;
    html += "<!DOCTYPE html>";
    html += "<html lang=\"en\">";
    html += "<head>";
    html += "<meta charset = \"UTF-8\">";
    html += "</head>";
    html += "<body>";
    html += "<table align=\"center\" border=\"0\" width=\"100%\"  cellpadding=\"0\">";
    html += row(tr("日期时间："), facts.dateTime);
    html += row(tr("光谱仪："), facts.spectrometer);
    html += "<tr >";
    html += "<td colspan = \"8\" align=\"left\">" + tr("积分时间：");
    html += QString::number(integrationTime) + QStringLiteral(" ms");
    html += "</td>";
    html += "</tr>";
    // A spectrum taken without a laser has neither: its rows are left out, not written as 0.
    if (std::isfinite(laserPower))
        html += row(tr("激光功率："), number6(laserPower) + QStringLiteral(" mW"));
    if (std::isfinite(laserWavelength))
        html += row(tr("中心波长："), number6(laserWavelength) + QStringLiteral(" nm"));
    html += row(tr("平均次数："), facts.averages);
    html += row(tr("横轴："), facts.xAxisTitle);
    html += row(tr("纵轴："), facts.yAxisTitle);
    html += "<tr>";
    html += "<td colspan = \"8\" align=\"left\">" + tr("图谱图像：");
    html += "</td>";
    html += "</tr>";
    html += "<tr>";
    html += "<td colspan = \"8\" align=\"center\">";
    html += " <img src = \"";
    html += imagePath;
    html += "\" ";
    html += " width = \"";
    // The width is fixed and the height was scaled by the same factor: a plot of 1400 x 600 is
    // shown as 700 x 300.
    html += "700";
    html += "\" ";
    html += " height = \" ";
    html += number6(height);
    html += " \" /> ";
    html += "</td>";
    html += "</tr>";
    html += "</table>";
    html += "</body>";
    html += "</html>";
    return html;
}

// Lays the report out as HTML and prints it; paintPdfReport draws directly on the page instead.
bool FileReaderManager::exportPdfReport(QString pdfPath, QPixmap plot, int integrationTime, double laserPower,
                                        double laserWavelength, const ReportFacts &facts)
{
    if (pdfPath.isEmpty()) {
        failure = tr("no file chosen");
        return false;
    }
    // The plot image lives only while the page is laid out, in a folder of its own,
    // so a read-only working folder still gives a report with its image.
    QTemporaryDir imageDir;
    QString imagePath = "tmp.jpg";
    if (imageDir.isValid())
        imagePath = imageDir.filePath("tmp.jpg");
    // A missing plot image does not stop the report: it is only logged, and the rows of text are
    // still printed.
    if (!imageDir.isValid() || !plot.save(imagePath))
        qDebug() << "The plot image of the report could not be written.";

    // Screen resolution suits the HTML layout, whose image size is given in screen-like pixels.
    ReplacementPdf target(pdfPath, QPrinter::ScreenResolution);
    QPrinter *printer = target.printer();
    // No printer means the target could not be set up; pdfFailed then takes the cause from the
    // target.
    if (!printer)
        return pdfFailed(target);
    QTextDocument document;
    document.setHtml(buildReportHtml(imagePath, plot.width(), plot.height(), integrationTime, laserPower,
                                     laserWavelength, facts));
    // The layout loads the image from its file, so imageDir, which removes its folder when
    // destroyed, has to be still in scope here.
    document.print(printer);
    return target.commit(true) || pdfFailed(target);
}

bool FileReaderManager::paintPdfReport(QString pdfPath, QPixmap plot, int integrationTime, double laserPower,
                                       double laserWavelength)
{
    if (pdfPath.isEmpty()) {
        failure = tr("no file chosen");
        return false;
    }
    ReplacementPdf target(pdfPath, QPrinter::HighResolution);
    QPrinter *printer = target.printer();
    if (!printer)
        return pdfFailed(target);
    QPainter painter;
    if (!painter.begin(printer))
        return pdfFailed(target, tr("the report cannot be laid out"));
    // In device pixels of the high-resolution printer, the unit that all positions below use.
    const int pageWidth = painter.viewport().width();
    // A whole scale factor, as long as the plot fits the page at least once; a wider plot is shrunk to fit.
    double scale = 1.0;
    if (plot.width() > 0) {
        // Integer division on purpose: a page 9600 wide and a plot 1000 wide give 9, so the plot
        // is drawn 9000 wide. A plot 12000 wide gives 0 and is drawn at 0.8 instead.
        const int whole = pageWidth / plot.width();
        scale = whole > 0 ? whole : double(pageWidth) / plot.width();
    }
    painter.scale(scale, scale);
    painter.drawPixmap(0, 0, plot);
    // The texts stand in page coordinates just below the scaled plot.
    painter.resetTransform();
    // With scale 9 and a plot 600 high the texts start at 5420.
    const int top = int(scale * plot.height()) + 20;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 20, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QFont font("黑体", 16);
    font.setItalic(true);
    painter.setFont(font);
    painter.drawText(QRect(0, top, 8000, 600), Qt::AlignLeft, "积分时间:" + QString::number(integrationTime));
    // Text boxes are 600 high and placed 700 apart, which leaves a gap of 100 between them.
    int line = top + 700;
    if (std::isfinite(laserPower)) {
        painter.drawText(QRect(0, line, 8000, 600), Qt::AlignLeft, "激光功率:" + number6(laserPower));
        // Advances only when the power was drawn, so the wavelength moves up into its place
        // otherwise. With top at 5420, the wavelength stands at 6820 with a power and at 6120
        // without.
        line += 700;
    }
    if (std::isfinite(laserWavelength))
        painter.drawText(QRect(0, line, 8000, 600), Qt::AlignLeft, "激光中心波长:" + number6(laserWavelength));
    // Painting has to end before the commit, because the PDF is completed only then. The result
    // goes to commit so that the target learns whether painting succeeded.
    const bool ended = painter.end();
    return target.commit(ended) || pdfFailed(target);
}

// Always returns false, so callers can report and leave in one expression, as in "commit(...) ||
// pdfFailed(target)". The message is kept for lastError and logged.
bool FileReaderManager::pdfFailed(ReplacementPdf &target, const QString &why)
{
    // Without a text of its own, the target's cause (it names the file).
    if (!why.isEmpty())
        target.fail(why);
    failure = target.errorString();
    qWarning().noquote() << "report not written:" << failure;
    return false;
}

// ---- CSV and TXT spectrum text -------------------------------------------------------------------

double FileReaderManager::clampIntensity(double v)
{
    return SpectrumCsvText::clampIntensity(v);
}

bool FileReaderManager::parseXYLine(QVector<double> &xs, QVector<double> &ys, QString line)
{
    return SpectrumCsvText::parseXYLine(xs, ys, line);
}

bool FileReaderManager::readCsvFile(QString path, QVector<QVector<double>> &matrix, int orientation)
{
    // The reader writes its error straight into failure, so lastError can explain a refused file.
    // parseCsvText below gets no such pointer and leaves failure as it was.
    return SpectrumCsvText::readCsvFile(path, matrix, orientation, &failure);
}

bool FileReaderManager::parseCsvText(const QByteArray &bytes, QVector<QVector<double>> &matrix, int orientation)
{
    return SpectrumCsvText::parseCsvText(bytes, matrix, orientation);
}

bool FileReaderManager::buildSpectrumTable(int kind, QStringList names, QVector<double> x,
                                           QVector<QVector<double>> spectra, QString &text)
{
    return SpectrumCsvText::buildSpectrumTable(kind, names, x, spectra, text);
}

bool FileReaderManager::saveSpectrumTable(int kind, QStringList names, QVector<double> x,
                                          QVector<QVector<double>> spectra, QString nameFilter)
{
    QString text;
    // The table is built before a file name is asked for, so data that cannot form a table opens
    // no dialog. This early return sets no failure text.
    if (!buildSpectrumTable(kind, names, x, spectra, text))
        return false;
    return writeTextFile(getSaveFileName(nameFilter), text);
}
