/*
 * Tests the one-page PDF report of FileReaderManager at three stages: the HTML text it is built
 * from, the exported file and the directly painted one. The HTML is compared as strings. Finished
 * files are mostly examined with the Poppler command-line tools, whose output inspect gathers into
 * a PdfFacts, so tests that use it first require havePoppler. The fixture makes a temporary folder
 * the current directory for each test, so that any file left behind in the working folder can be
 * noticed, and puts the old directory back afterwards.
 */
#include "ui/fileformats/FileReaderManager.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <limits>

namespace {

// Runs a program to its end and returns its standard output. The flag is true only if the program
// finished within 60 seconds, did not crash and returned 0; a program that cannot be started
// counts as a failure too, because the wait then returns false.
QString runTool(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(60000);
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// All three tools are needed, since inspect calls each of them.
bool havePoppler()
{
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() && !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdfimages").isEmpty();
}

// Draws a red sawtooth on white, so that the report has a picture with visible content. The offset
// from the middle runs from -35 up to 25 and falls back every 70 pixels: at x = 60 it is 25, at x
// = 70 it is -35 again.
QPixmap plotImage(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::red, 3));
    for (int x = 0; x + 10 < width; x += 10)
        p.drawLine(x, height / 2 + (x % 70) - 35, x + 10, height / 2 + ((x + 10) % 70) - 35);
    // Painting must end before the pixmap is handed out, because the painter is still active on it
    // until then.
    p.end();
    return pixmap;
}

// What the tools report about one PDF, with lengths in points (1/72 inch). Values stay at zero
// where the output has no match, so a missing page size or image fails the range checks instead of
// passing unnoticed.
struct PdfFacts
{
    int pages = 0;
    double widthPt = 0, heightPt = 0;
    QString text;
    int images = 0;
    double imageWidthPt = 0; // displayed width of the first image
    double lowestTextPt = 0; // largest yMax of any word
};

PdfFacts inspect(const QString &pdf)
{
    PdfFacts facts;
    bool ok = false;
    const QString info = runTool("pdfinfo", {pdf}, &ok);
    EXPECT_TRUE(ok) << info.toStdString();
    const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    facts.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    if (size.hasMatch()) {
        facts.widthPt = size.captured(1).toDouble();
        facts.heightPt = size.captured(2).toDouble();
    }
    // The final "-" sends the text to standard output, and the requested encoding matches the
    // UTF-8 decoding in runTool; the Chinese labels would not compare equal otherwise.
    facts.text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}, &ok);
    EXPECT_TRUE(ok);
    // Lines after the two header lines: page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    const QStringList lines = runTool("pdfimages", {"-list", pdf}, &ok).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(ok);
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList cols = lines[i].simplified().split(' ');
        // Column 2 is the type, and other entries such as masks are not counted as pictures.
        // Requiring 14 columns also makes sure that column 12, the horizontal resolution, exists.
        if (cols.size() < 14 || cols[2] != "image")
            continue;
        // Only the first image sets the width, while each one raises the count. Pixels divided by
        // pixels per inch give inches, and 72 points make an inch: 1400 pixels at 200 ppi are 7
        // inches, or 504 points.
        if (facts.images++ == 0)
            facts.imageWidthPt = cols[3].toDouble() / cols[12].toDouble() * 72.0;
    }
    const QString bbox = runTool("pdftotext", {"-bbox", pdf, "-"}, &ok);
    QRegularExpressionMatchIterator words = QRegularExpression("yMax=\"([\\d.]+)\"").globalMatch(bbox);
    // The tool measures y downwards from the top of the page, so the largest yMax belongs to the
    // word nearest the bottom edge.
    while (words.hasNext())
        facts.lowestTextPt = std::max(facts.lowestTextPt, words.next().captured(1).toDouble());
    return facts;
}

// Lists folders in the system's temporary directory that begin with the application's name. Tests
// compare the list before and after an export, so folders already there do not matter.
QStringList temporaryImageFolders()
{
    return QDir(QDir::tempPath()).entryList({QCoreApplication::applicationName() + "-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

class PdfReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is a shared instance, so the fixture borrows it and does not delete it.
        manager = FileReaderManager::getInstance();
        dir = TestSupport::makeTempDir("pdf");
        oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir);
    }
    // The current directory belongs to the whole process, so leaving it changed would affect the
    // tests that run later.
    void TearDown() override { QDir::setCurrent(oldCurrent); }

    FileReaderManager *manager = nullptr;
    QString dir;
    QString oldCurrent;
};

} // namespace

TEST_F(PdfReport, HtmlGolden)
{
    const QString want = QString::fromUtf8(
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset = \"UTF-8\"></head><body>"
        "<table align=\"center\" border=\"0\" width=\"100%\"  cellpadding=\"0\">"
        "<tr ><td colspan = \"8\" align=\"left\">积分时间：1000 ms</td></tr>"
        "<tr ><td colspan = \"8\" align=\"left\">激光功率：300 mW</td></tr>"
        "<tr ><td colspan = \"8\" align=\"left\">中心波长：785.123 nm</td></tr>"
        "<tr><td colspan = \"8\" align=\"left\">图谱图像：</td></tr>"
        "<tr><td colspan = \"8\" align=\"center\"> <img src = \"tmp.jpg\"  width = \"700\"  height = \" 350 \" /> </td></tr>"
        "</table></body></html>");
    // The image is always given a width of 700, and its height follows from the aspect: 700 * 700
    // / 1400 = 350. Numbers are printed with six significant digits, so 785.1234 becomes 785.123
    // and 300.0 becomes 300. The spacing inside the tags is part of the comparison.
    EXPECT_EQ(manager->buildReportHtml("tmp.jpg", 1400, 700, 1000, 300.0, 785.1234), want);
}

// A spectrum taken without a laser (a transmission measurement, a file read in) has neither a
// laser power nor a centre wavelength: the report leaves both out instead of printing 0.
TEST_F(PdfReport, AReportWithoutALaserNamesNone)
{
    // NaN marks a value as unknown. It compares unequal even to itself, so it has to be recognised
    // with a NaN test and not with ==.
    const double none = std::numeric_limits<double>::quiet_NaN();
    FileReaderManager::ReportFacts facts;
    facts.yAxisTitle = "Trans %";
    const QString html = manager->buildReportHtml("tmp.jpg", 1400, 700, 50, none, none, facts);
    EXPECT_FALSE(html.contains(QString::fromUtf8("激光功率"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QString::fromUtf8("中心波长"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QString::fromUtf8("纵轴：Trans %"))) << html.toStdString();
    // One of the two known: only that one.
    const QString power = manager->buildReportHtml("tmp.jpg", 1400, 700, 50, 120.0, none);
    EXPECT_TRUE(power.contains(QString::fromUtf8("激光功率：120 mW")));
    EXPECT_FALSE(power.contains(QString::fromUtf8("中心波长")));
}

TEST_F(PdfReport, HtmlImageHeightKeepsTheAspect)
{
    // The height is 700 * h / w, so 300 x 100 gives 233.333. A width of 0 has no aspect and must
    // give 0 instead of a division by zero.
    const struct { int w, h; const char *height; } cases[] = {
        {1400, 700, "\" 350 \""}, {700, 700, "\" 700 \""}, {300, 100, "\" 233.333 \""}, {0, 500, "\" 0 \""},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(manager->buildReportHtml("p.jpg", c.w, c.h, 1, 2, 3).contains(QString(" height = ") + c.height))
            << c.w << "x" << c.h;
}

TEST_F(PdfReport, ExportedReportIsOneA4PageWithValuesAndImage)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils is missing; scripts/install-deps.sh installs it";
    const QStringList foldersBefore = temporaryImageFolders();
    const QString pdf = dir + "/report.pdf";
    ASSERT_TRUE(manager->exportPdfReport(pdf, plotImage(1400, 700), 1000, 300, 785));
    const PdfFacts facts = inspect(pdf);
    EXPECT_EQ(facts.pages, 1);
    // A4 is 595.28 by 841.89 points, and the tolerance of one point absorbs the rounding.
    EXPECT_NEAR(facts.widthPt, 595, 1);
    EXPECT_NEAR(facts.heightPt, 842, 1);
    for (const char *text : {"积分时间：1000", "激光功率：300", "中心波长：785"})
        EXPECT_TRUE(facts.text.contains(QString::fromUtf8(text))) << text << "\n" << facts.text.toStdString();
    EXPECT_EQ(facts.images, 1);
    // The plot image was only temporary, and the working folder stays clean.
    EXPECT_FALSE(QFile::exists(dir + "/tmp.jpg"));
    EXPECT_EQ(temporaryImageFolders(), foldersBefore);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be caught
    // as well.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
}

TEST_F(PdfReport, ExportReplacesAnOldReport)
{
    const QString pdf = dir + "/old.pdf";
    // The old content is deliberately no PDF, so the header found afterwards can only come from
    // the new report.
    ASSERT_TRUE(writeBytes(pdf, "not a pdf"));
    ASSERT_TRUE(manager->exportPdfReport(pdf, plotImage(200, 100), 5, 1.5, 532));
    EXPECT_TRUE(readBytes(pdf).startsWith("%PDF"));
}

TEST_F(PdfReport, UnwritableTargetFailsAndLeavesNothing)
{
    const QStringList foldersBefore = temporaryImageFolders();
    // Three kinds of target that cannot be written: a folder that does not exist, an empty name
    // and a directory. The painted report is held to the first of them too, and none may leave a
    // file or a temporary folder.
    EXPECT_FALSE(manager->exportPdfReport(dir + "/missing/report.pdf", plotImage(100, 50), 1, 2, 3));
    EXPECT_FALSE(manager->exportPdfReport(QString(), plotImage(100, 50), 1, 2, 3));
    EXPECT_FALSE(manager->exportPdfReport(dir, plotImage(100, 50), 1, 2, 3));
    EXPECT_FALSE(manager->paintPdfReport(dir + "/missing/report.pdf", plotImage(100, 50), 1, 2, 3));
    EXPECT_EQ(temporaryImageFolders(), foldersBefore);
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PdfReport, ReportWithoutPlotStillWritesTheValues)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils is missing; scripts/install-deps.sh installs it";
    const QString pdf = dir + "/empty.pdf";
    // A null pixmap stands for a missing plot. The export still succeeds and prints the values,
    // and the picture is left out altogether, as the image count of 0 shows.
    ASSERT_TRUE(manager->exportPdfReport(pdf, QPixmap(), 7, 8, 9));
    const PdfFacts facts = inspect(pdf);
    EXPECT_EQ(facts.pages, 1);
    EXPECT_TRUE(facts.text.contains(QString::fromUtf8("积分时间：7")));
    EXPECT_EQ(facts.images, 0);
}

TEST_F(PdfReport, PaintedReportForNormalAndWidePlots)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils is missing; scripts/install-deps.sh installs it";
    // The second plot is far wider than a page at its pixel size, so it shows whether the painter
    // scales the picture down instead of cutting it off or running over the edge.
    const struct { const char *why; int w, h; } cases[] = {
        {"normal", 1400, 700},
        {"wider than the page", 12000, 600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString pdf = dir + "/painted-" + QString::number(c.w) + ".pdf";
        ASSERT_TRUE(manager->paintPdfReport(pdf, plotImage(c.w, c.h), 1000, 300, 785));
        const PdfFacts facts = inspect(pdf);
        EXPECT_EQ(facts.pages, 1);
        EXPECT_NEAR(facts.widthPt, 595, 1);
        EXPECT_NEAR(facts.heightPt, 842, 1);
        EXPECT_EQ(facts.images, 1);
        // The plot fits the page width and the values stand on the page below it.
        EXPECT_GT(facts.imageWidthPt, 0);
        // The page is 595.28 points wide, so 595.3 allows just for rounding and not for a picture
        // that sticks out.
        EXPECT_LE(facts.imageWidthPt, 595.3);
        // The painted report uses an ASCII colon and a longer label for the wavelength, unlike the
        // HTML report with its full-width colon. The expected texts of the two are therefore not
        // interchangeable.
        for (const char *text : {"积分时间:1000", "激光功率:300", "激光中心波长:785"})
            EXPECT_TRUE(facts.text.contains(QString::fromUtf8(text))) << text << "\n" << facts.text.toStdString();
        EXPECT_GT(facts.lowestTextPt, 0);
        // Text painted past the bottom edge would still be extracted, so the position of the
        // lowest word is checked against the page height.
        EXPECT_LT(facts.lowestTextPt, facts.heightPt);
    }
}

TEST_F(PdfReport, TheReportNamesTheAxesTheTimeAndTheSpectrometer)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils is missing; scripts/install-deps.sh installs it";
    const QString pdf = dir + "/facts.pdf";
    FileReaderManager::ReportFacts facts;
    facts.xAxisTitle = "Raman Shift(cm-1)";
    facts.yAxisTitle = "Intensity(counts)";
    facts.dateTime = "2026-12-24 21:30:05";
    facts.spectrometer = "ATP5020P SN 12345";
    facts.averages = "4";
    ASSERT_TRUE(manager->exportPdfReport(pdf, plotImage(1400, 700), 1000, 300, 785, facts));
    const QString text = inspect(pdf).text;
    for (const char *expected : {"日期时间：2026-12-24 21:30:05", "光谱仪：ATP5020P SN 12345", "积分时间：1000 ms",
                                 "激光功率：300 mW", "中心波长：785 nm", "平均次数：4", "横轴：Raman Shift(cm-1)",
                                 "纵轴：Intensity(counts)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Facts not known are left out rather than shown empty.
    const QString bare = dir + "/bare.pdf";
    // The facts argument is left off here, so its default applies, and the spectrometer line must
    // disappear together with its label.
    ASSERT_TRUE(manager->exportPdfReport(bare, plotImage(200, 100), 5, 1.5, 532));
    EXPECT_FALSE(inspect(bare).text.contains(QString::fromUtf8("光谱仪："))) << inspect(bare).text.toStdString();
}
