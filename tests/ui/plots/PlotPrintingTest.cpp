// The printed plot fills the page's width: in the print preview (which keeps its pages at the
// resolution they were begun with) as on a PDF printer, its texts in proportion to it.
#include "ui/plots/PlotPrinting.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/plots/QcpInclude.h"

#include <QApplication>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString runTool(const QString &program, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(60000);
    *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

void drawSpectrum(QCustomPlot &plot)
{
    plot.resize(800, 480);
    QCPGraph *graph = plot.addGraph();
    QVector<double> x, y;
    for (int i = 0; i < 200; ++i) {
        x << 400 + 3 * i;
        y << 1000 + 30000 * std::exp(-0.5 * std::pow((i - 100) / 8.0, 2));
    }
    graph->setData(x, y);
    graph->setPen(QPen(Qt::black, 2));
    plot.xAxis->setLabel("Wavelength(nm)");
    plot.yAxis->setLabel("Intensity");
    plot.rescaleAxes();
    plot.replot();
}

// The horizontal extent of the pixels darker than mid-grey inside the white page of an image,
// as a part of the page's width.
double inkWidthOnPage(const QImage &image)
{
    int pageLeft = image.width(), pageRight = -1, pageTop = image.height(), pageBottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255)) {
                pageLeft = std::min(pageLeft, x);
                pageRight = std::max(pageRight, x);
                pageTop = std::min(pageTop, y);
                pageBottom = std::max(pageBottom, y);
            }
    // Inside the page only: its edge and shadow are not the plot's.
    int inkLeft = image.width(), inkRight = -1;
    for (int y = pageTop + 2; y <= pageBottom - 2; ++y)
        for (int x = pageLeft + 2; x <= pageRight - 2; ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    if (pageRight <= pageLeft || inkRight < inkLeft)
        return 0.0;
    return double(inkRight - inkLeft + 1) / (pageRight - pageLeft + 1);
}

} // namespace

TEST(PlotPrinting, ThePreviewDrawsThePlotAcrossThePage)
{
    QCustomPlot plot;
    drawSpectrum(plot);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&plot](QPrinter *target) {
        EXPECT_TRUE(paintPlotPage(&plot, target));
    });
    preview.resize(700, 1000);
    preview.setZoomMode(QPrintPreviewWidget::FitInView);
    preview.show();
    preview.updatePreview();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const double ink = inkWidthOnPage(preview.grab().toImage());
    // The plot with its axes spans the page's printable width (its margins left white).
    EXPECT_GT(ink, 0.75) << "the plot covers " << ink << " of the page's width";
}

TEST(PlotPrinting, APdfPageCarriesThePlotAcrossItsWidthWithItsTitles)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils is missing; scripts/install-deps.sh installs it";
    QCustomPlot plot;
    drawSpectrum(plot);
    const QString dir = TestSupport::makeTempDir("plotprint");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir + "/page.pdf");
    ASSERT_TRUE(paintPlotPage(&plot, &printer));
    bool ok = false;
    const QString text = runTool("pdftotext", {dir + "/page.pdf", "-"}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(text.contains("Wavelength(nm)")) << text.toStdString();
    runTool("pdftoppm", {"-r", "30", "-png", "-singlefile", dir + "/page.pdf", dir + "/page"}, &ok);
    ASSERT_TRUE(ok);
    const QImage image(dir + "/page.png");
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(inkWidthOnPage(image), 0.75);
}
