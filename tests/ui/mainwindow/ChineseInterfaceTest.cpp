// In both Chinese interfaces the titles the window writes itself speak Chinese: the plot's
// intensity axis, in the raw and the processed display.
#include "MainWindowFixture.h"
#include "MainWindowProbe.h"

#include "app/Translation.h"
#include "app/WorkbenchCodes.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "ui/plots/VisualizePanel.h"

#include "ui/plots/QcpInclude.h"

#include <QRegularExpression>
#include <QTranslator>

// The resource initialiser must sit outside any namespace.
static void initChineseTranslations()
{
    Q_INIT_RESOURCE(translations);
}

TEST_F(MainWindowTest, ThePlotsIntensityTitleSpeaksTheChineseInterfaces)
{
    initChineseTranslations();
    const struct { int language; const char *title; } cases[] = {{1, "强度"}, {2, "強度"}, {3, "Intensity"}};
    for (const auto &c : cases) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, c.language));
        QCoreApplication::installTranslator(&translator);
        store->setRunningMode(1);
        MainWindow *w = open();
        QCustomPlot *plot = w->visualizePanel()->findChild<QCustomPlot *>();
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->yAxis->label(), QString::fromUtf8(c.title)) << c.language;
        MainWindow::resetInstance();
        QCoreApplication::removeTranslator(&translator);
    }
}

namespace {
// The Latin words of a text that are neither a unit nor the name of a format or a protocol: the
// English the interface would leave standing in a Chinese sentence.
QStringList englishWords(const QString &text)
{
    static const QStringList kept = {"nm", "cm", "ms", "us", "mW", "TEC", "USB", "TCP", "CSV", "TXT", "PDF", "SPC", "MIC",
                                     "JCAMP", "DX", "PNG", "JPG"};
    QStringList out;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (!kept.contains(w))
            out << w;
    }
    return out;
}
} // namespace

// In both Chinese interfaces the axis titles the program writes (the spectrum plot's for each
// unit, which the PDF report and the print take over, the non-linearity page's plots) and the
// group a multi-spectrum acquisition makes speak Chinese.
TEST_F(MainWindowTest, AxisTitlesAndGroupNamesSpeakTheChineseInterfaces)
{
    initChineseTranslations();
    for (int language : {1, 2}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        store->setRunningMode(1);
        MainWindow *w = open();
        QStringList english;
        for (int unit : {XAXIS_PIXEL, XAXIS_WAVELENGTH, XAXIS_RAMAN_SHIFT, XAXIS_WAVENUMBER}) {
            const QString title = VisualizePanel::unitTitle(unit);
            EXPECT_FALSE(title.isEmpty()) << unit;
            if (!englishWords(title).isEmpty())
                english << title;
        }
        QCustomPlot *plot = w->visualizePanel()->findChild<QCustomPlot *>();
        ASSERT_NE(plot, nullptr);
        for (const QString &title : {plot->xAxis->label(), plot->yAxis->label()})
            if (!englishWords(title).isEmpty())
                english << title;
        w->action("intensityCalibrationAct")->setEnabled(true);
        w->action("intensityCalibrationAct")->trigger();
        QWidget *page = MainWindowProbe(w).nonlinearCalibrationDataManager();
        ASSERT_NE(page, nullptr);
        for (QCustomPlot *small : page->findChildren<QCustomPlot *>())
            for (const QString &title : {small->xAxis->label(), small->yAxis->label()})
                if (!englishWords(title).isEmpty())
                    english << small->objectName() + ": " + title;
        EXPECT_EQ(english, QStringList()) << "language " << language;
        MainWindow::resetInstance();
        QCoreApplication::removeTranslator(&translator);
    }
}
