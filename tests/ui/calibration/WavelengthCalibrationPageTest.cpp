// The wavelength calibration page: its form, the lamp measurement and its table, the fit, and the
// memory slots it reads and writes, on simulated spectrometers.
#include "WavelengthCalibrationProbe.h"
#include "WavelengthCalibrationFixture.h"

#include "calibration/LampLineTables.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives the page through its buttons and compares what comes out with independently computed
// values. A device script is opened and selected through the fixture, the measure button turns its
// spectrum into table rows, the generate button fits the pixel column of that table into the
// coefficient fields, and the write button sends the first four fields to the device's slots. The
// table and the fields are therefore the shared state between steps, and tests edit them directly
// to reach special cases. Prompts are answered from a queue, so an answer has to be queued before
// the click that needs it, and the prompt list is cleared wherever a later click is checked by
// index.
const QColor EvenRow(255, 255, 221);
// Even and odd refer to the row index counted from 0, so the line numbered 1 has the EvenRow
// colour.
const QColor OddRow(255, 255, 255);
// Marks the deviation cell of a pair that is more than 0.8 nm off its standard; the other cells of
// that row keep the row colour.
const QColor Red(255, 0, 0);

// A device whose axis is 200 + 0.4 p nm over 2048 pixels and whose lamp shows lines at the given
// wavelengths (standard deviation 0.6 nm, 20000 counts at the default 100 ms).
ZelSimDeviceScript lampDevice(const QVector<double> &lineNm)
{
    ZelSimDeviceScript s;
    s.channels = {ZelSimDeviceScript::Channel{"SIM2048", "SIB~LAMP0001"}};
    s.pixelCount = 2048;
    // Pixel 0 lies at 200 nm and pixel 2047 at 200 + 0.4 * 2047 = 1018.8 nm. apexPixel() and
    // axisAt() repeat these two coefficients and must change together with them.
    s.wavelengthPolynomial = {200.0, 0.4};
    s.darkLevel = 1000.0;
    // A flat dark level leaves the lamp lines as the one wavelength-dependent part of the scripted
    // spectrum.
    s.darkSlope = 0.0;
    for (double nm : lineNm)
        s.peaks << ZelSimDeviceScript::Peak{nm, 0.6, 200.0};
    return s;
}

// The pixel nearest a line centre on the axis 200 + 0.4 p, and its wavelength there.
int apexPixel(double nm)
{
    // 546.074 nm gives 346.074 / 0.4 = 865.185, so pixel 865. Rounding shifts a line by at most
    // half a pixel, which is 0.2 nm on this axis.
    return int(std::lround((nm - 200.0) / 0.4));
}
// Goes back from a whole pixel to its wavelength. After apexPixel() this yields the wavelength the
// page can report, not the scripted one: 546.074 nm comes back as 546.0 nm.
double axisAt(int pixel)
{
    return 200.0 + 0.4 * pixel;
}

} // namespace

TEST_F(WavelengthCalibrationFixture, FormAsTheOperatorSeesIt)
{
    // The labels are found by their text, so neither their object names nor their order matters
    // here.
    QStringList labels;
    for (QLabel *label : page->findChildren<QLabel *>())
        labels << label->text();
    for (const char *text : {"谱峰识别信噪比(800-2000):", "选择标准光源", "基线BASE:", "X:", "X^2:", "X^3:", "X^4:", "X^5:", "X^6:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(WavelengthCalibrationProbe::thresholdEdit(*page)->text(), QString("1500"));
    QStringList lamps;
    for (int i = 0; i < WavelengthCalibrationProbe::lampCombo(*page)->count(); ++i)
        lamps << WavelengthCalibrationProbe::lampCombo(*page)->itemText(i);
    // The order matters beyond the display: the combo index is also the lamp number of
    // LampLineTables::lines(), with 0 for mercury-argon and 3 for xenon in the tests below.
    EXPECT_EQ(lamps, QStringList({"汞氩灯", "Argon", "Neon", "Xenon", "Krypton"}));
    EXPECT_EQ(WavelengthCalibrationProbe::measureButton(*page)->text(), QString("点击测量"));
    EXPECT_EQ(WavelengthCalibrationProbe::generateButton(*page)->text(), QString("生成校准参数"));
    EXPECT_EQ(WavelengthCalibrationProbe::calibrationGroup(*page)->title(), QString("波长校准"));
    EXPECT_EQ(WavelengthCalibrationProbe::writeButton(*page)->text(), QString("将参数写入设备"));
    EXPECT_EQ(WavelengthCalibrationProbe::readButton(*page)->text(), QString("读取当前光谱仪系数"));

    QStringList slotNames;
    const QMetaObject *meta = page->metaObject();
    // Starting at methodOffset() skips the inherited methods. The names are then compared in the
    // order of declaration, so adding, renaming or moving a slot of the page changes this result.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Slot)
            slotNames << QString::fromLatin1(meta->method(i).name());
    EXPECT_EQ(slotNames, QStringList({"pbAutoCaliSingle_clicked", "pbAutoCaliGenerateCoef_clicked", "writeDevice", "readDevice"}));
}

TEST_F(WavelengthCalibrationFixture, MeasuresOnlyOnAPixelAxis)
{
    // A device with a usable line is selected first, so the refusal can only come from the axis
    // type.
    selectDevice(lampDevice({546.074}));
    ConfigManager::getInstance()->setXAxisType(1);
    // Selecting the device goes through the SDK too. Clearing the log here leaves just the calls
    // caused by the click.
    sdk->clearCallLog();
    WavelengthCalibrationProbe::measureButton(*page)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("warning"));
    EXPECT_EQ(prompter.prompts[0].title, QString("错误"));
    EXPECT_EQ(prompter.prompts[0].text, QString("请设置图谱X轴为像素"));
    EXPECT_EQ(WavelengthCalibrationProbe::calibrationTable(*page)->rowCount(), 0);
    EXPECT_TRUE(sdk->callLog().isEmpty()) << "nothing is asked of the device";
}

// Without a device nothing is found: every line of the lamp, with only its number and standard.
TEST_F(WavelengthCalibrationFixture, WithoutADeviceOnlyTheLinesAreListed)
{
    // The fourth entry, xenon, also shows that the caption of column 1 follows the chosen lamp
    // instead of the default one.
    WavelengthCalibrationProbe::lampCombo(*page)->setCurrentIndex(3);
    WavelengthCalibrationProbe::measureButton(*page)->click();
    const QVector<double> xenon = LampLineTables::lines(3);
    // The row count has to hold before the loop below indexes the xenon table with the same row
    // numbers.
    ASSERT_EQ(WavelengthCalibrationProbe::calibrationTable(*page)->rowCount(), xenon.size());
    ASSERT_EQ(WavelengthCalibrationProbe::calibrationTable(*page)->columnCount(), 5);
    QStringList captions;
    for (int c = 0; c < 5; ++c)
        captions << WavelengthCalibrationProbe::calibrationTable(*page)->horizontalHeaderItem(c)->text();
    EXPECT_EQ(captions, QStringList({"谱峰序号", "Xenon标准值nm", "预测峰值波长", "峰值像素(不参与计算写0，也可手动增加)", "偏差nm"}));
    EXPECT_FALSE(WavelengthCalibrationProbe::calibrationTable(*page)->verticalHeader()->isVisible());
    for (int row = 0; row < xenon.size(); ++row) {
        EXPECT_EQ(cell(row, 0), QString::number(row + 1));
        EXPECT_EQ(cell(row, 1), QString::number(xenon[row], 'f', 3));
        EXPECT_EQ(background(row, 0), row % 2 ? OddRow : EvenRow);
        for (int c = 2; c < 5; ++c)
            EXPECT_EQ(cell(row, c), QString("<none>")) << row << "," << c;
    }
    EXPECT_TRUE(page->peaks.isEmpty());
    EXPECT_EQ(host.plot.graphCount(), 0) << "nothing is plotted";

    prompter.prompts.clear();
    // Generating right after this has to cope with pixel cells that have no item, and reports that
    // no pixel was found instead of starting a fit.
    WavelengthCalibrationProbe::generateButton(*page)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("critical"));
    EXPECT_EQ(prompter.prompts[0].title, QString("Error"));
    EXPECT_EQ(prompter.prompts[0].text, QString("Can not find pixel."));
}

// Mercury-argon lines 1, 3 and 13 shown 0.3, 1.5 and -0.2 nm off their standards, and one line
// between lines 11 and 12 (576.96, 579.066) at 578.0: the nearer line 11 keeps its pixel.
TEST_F(WavelengthCalibrationFixture, MeasurementPairsTheLinesAndPlotsThePeaks)
{
    const QVector<double> hg = LampLineTables::lines(0);
    // 578.0 is 1.04 nm from 576.96 and 1.066 nm from 579.066, so the choice between the two lines
    // hangs on less than 0.03 nm. It falls exactly on pixel 945, so rounding does not disturb that
    // order.
    const QVector<double> shown = {hg[0] + 0.3, hg[2] + 1.5, hg[12] - 0.2, 578.0};
    selectDevice(lampDevice(shown));
    WavelengthCalibrationProbe::measureButton(*page)->click();
    ASSERT_EQ(WavelengthCalibrationProbe::calibrationTable(*page)->rowCount(), 29);
    ASSERT_EQ(page->peaks.size(), 4);
    EXPECT_EQ(page->measurement.pixels.size(), 2048);

    struct Expected { int row; double nm; };
    const Expected matched[] = {{0, shown[0]}, {2, shown[1]}, {12, shown[2]}, {10, shown[3]}};
    QSet<int> matchedRows;
    for (const Expected &e : matched) {
        matchedRows << e.row;
        const int pixel = apexPixel(e.nm);
        // The deviation is measured wavelength minus standard, taken at the whole pixel. For row
        // 10 this is 578.0 - 576.96 = 1.04 nm, and it is positive when the device reads too high.
        const double deviation = axisAt(pixel) - hg[e.row];
        const QColor rowColour = e.row % 2 ? OddRow : EvenRow;
        EXPECT_EQ(cell(e.row, 3), QString::number(pixel)) << "row " << e.row;
        // The cell holds rounded text, so it is compared as a number with a small tolerance.
        EXPECT_NEAR(cell(e.row, 2).toDouble(), axisAt(pixel), 1e-4) << "row " << e.row;
        EXPECT_NEAR(cell(e.row, 4).toDouble(), deviation, 1e-4) << "row " << e.row;
        EXPECT_EQ(background(e.row, 2), rowColour);
        EXPECT_EQ(background(e.row, 3), rowColour);
        // Two of the four pairs turn red: row 2, whose 1.5 nm stays above 0.8 even after a pixel
        // rounding of 0.2 nm, and row 10 with 1.04 nm. Rows 0 and 12 stay within 0.5 nm.
        EXPECT_EQ(background(e.row, 4), std::abs(deviation) > 0.8 ? Red : rowColour) << "row " << e.row;
        EXPECT_EQ(WavelengthCalibrationProbe::calibrationTable(*page)->item(e.row, 3)->textAlignment(), int(Qt::AlignCenter));
    }
    // These two fixed checks guard the loop above, which derives its colour from a computed
    // deviation and would follow a wrong one.
    EXPECT_EQ(background(2, 4), Red);
    EXPECT_EQ(background(0, 4), EvenRow);
    for (int row = 0; row < 29; ++row) {
        if (matchedRows.contains(row))
            continue;
        EXPECT_EQ(cell(row, 2), QString()) << row;
        // The "0" is what keeps an unmatched line out of the fit, so it has to be written and not
        // left empty like its neighbours.
        EXPECT_EQ(cell(row, 3), QString("0")) << row;
        EXPECT_EQ(cell(row, 4), QString()) << row;
    }

    // The lamp spectrum over the pixel axis, each peak labelled with its wavelength and pixel and
    // pointed at by a spike arrow.
    ASSERT_EQ(host.plot.graphCount(), 1);
    EXPECT_EQ(host.plot.graph(0)->dataCount(), 2048);
    EXPECT_EQ(host.resets, 1);
    EXPECT_DOUBLE_EQ(host.plot.xAxis->range().lower, 0.0);
    // The range ends at the last pixel index, 2047, and not at the pixel count.
    EXPECT_DOUBLE_EQ(host.plot.xAxis->range().upper, 2047.0);
    QStringList texts;
    int arrows = 0;
    for (int i = 0; i < host.plot.itemCount(); ++i) {
        // Texts and arrows share the plot's one item list, so each item is sorted by its type.
        if (auto *text = qobject_cast<QCPItemText *>(host.plot.item(i)))
            texts << text->text();
        if (auto *line = qobject_cast<QCPItemLine *>(host.plot.item(i))) {
            ++arrows;
            EXPECT_EQ(line->head().style(), QCPLineEnding::esSpikeArrow);
            EXPECT_EQ(line->head().width(), 8.0);
            EXPECT_EQ(line->head().length(), 10.0);
        }
    }
    QStringList expectedTexts;
    for (double nm : shown) {
        const int pixel = apexPixel(nm);
        // The 'g' format drops trailing zeros, so pixel 945 is labelled "578->Pixel:945".
        expectedTexts << QString::number(axisAt(pixel), 'g', 6) + "->Pixel:" + QString::number(pixel);
    }
    // Both lists are sorted because the order in which the labels are added is of no interest.
    texts.sort();
    expectedTexts.sort();
    EXPECT_EQ(texts, expectedTexts);
    EXPECT_EQ(arrows, 4);
}

TEST_F(WavelengthCalibrationFixture, GenerationFitsThePixelsOfTheTable)
{
    const QVector<double> hg = LampLineTables::lines(0);
    // The shifts are at most 0.3 nm, which stays within 0.5 nm after pixel rounding. No pair turns
    // red, so generating shows its result without asking a question first.
    selectDevice(lampDevice({hg[0] + 0.3, hg[6] + 0.2, hg[9] - 0.2, hg[12] + 0.1, hg[20] - 0.3}));
    WavelengthCalibrationProbe::measureButton(*page)->click();
    // A cubic fit fills the fields 0 to 3. The marker text shows whether the three higher ones are
    // left alone.
    for (int k = 4; k < 7; ++k)
        WavelengthCalibrationProbe::coefficientEdits(*page)[k]->setText("keep");

    // Five matched rows: numpy fits the same five points.
    std::vector<double> p, y;
    for (int row = 0; row < 29; ++row) {
        if (cell(row, 3) != "0") {
            p.push_back(cell(row, 3).toDouble());
            // The target is the standard wavelength and not the one shown, because the fit has to
            // map a pixel to where the line really is.
            y.push_back(hg[row]);
        }
    }
    ASSERT_EQ(p.size(), size_t(5));
    const QString dir = TestSupport::makeTempDir("linecal");
    // polyfit() returns the highest power first. The reversed output puts the constant term at
    // c[0], in the order of the page's fields.
    const std::vector<double> c = TestSupport::pythonNumbers(R"(
import sys, numpy as np
c = np.polyfit(np.loadtxt(sys.argv[1]), np.loadtxt(sys.argv[2]), 3)
for v in c[::-1]: print(repr(float(v)))
)",
                                                             {TestSupport::writeNumbers(dir + "/p.txt", p),
                                                              TestSupport::writeNumbers(dir + "/y.txt", y)});
    ASSERT_EQ(c.size(), size_t(4));
    prompter.prompts.clear();
    // An emptied log ties the two log checks below to this click.
    clearLog();
    WavelengthCalibrationProbe::generateButton(*page)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("information"));
    EXPECT_EQ(prompter.prompts[0].title, QString("成功"));
    EXPECT_EQ(prompter.prompts[0].text, QString("计算完成"));
    for (int k = 0; k < 4; ++k) {
        const QString text = WavelengthCalibrationProbe::coefficientEdits(*page)[k]->text();
        EXPECT_EQ(text, QString::number(text.toDouble(), 'g', 6)) << "six significant digits";
        // Rounding to six significant digits changes a value by at most 5e-6 of itself, so a
        // relative tolerance of 1e-5 covers the text. A fixed tolerance would not suit
        // coefficients of such different sizes.
        EXPECT_NEAR(text.toDouble(), c[k], std::abs(c[k]) * 1e-5) << "c" << k << " " << text.toStdString();
    }
    for (int k = 4; k < 7; ++k)
        EXPECT_EQ(WavelengthCalibrationProbe::coefficientEdits(*page)[k]->text(), QString("keep"));
    EXPECT_TRUE(logContains("现在立刻写入数据到光谱仪？\nC0= " + WavelengthCalibrationProbe::coefficientEdits(*page)[0]->text()));
    EXPECT_TRUE(logContains("\nR2= "));

    // A row set to 0 leaves three pixels: refused, and the fields stay.
    const QString c0 = WavelengthCalibrationProbe::coefficientEdits(*page)[0]->text();
    // The search runs upwards from the last row and the next one downwards from the first, so they
    // take two different rows out of the fit.
    int cleared = -1;
    for (int row = 28; row >= 0 && cleared < 0; --row)
        if (cell(row, 3) != "0")
            cleared = row;
    WavelengthCalibrationProbe::calibrationTable(*page)->item(cleared, 3)->setText("0");
    int another = -1;
    for (int row = 0; row < 29 && another < 0; ++row)
        if (cell(row, 3) != "0")
            another = row;
    // An emptied pixel cell has to count as unused just like "0". Together the two edits leave 5 -
    // 2 = 3 pixels, one fewer than the four coefficients of a cubic.
    WavelengthCalibrationProbe::calibrationTable(*page)->item(another, 3)->setText("");
    prompter.prompts.clear();
    WavelengthCalibrationProbe::generateButton(*page)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("critical"));
    EXPECT_EQ(prompter.prompts[0].title, QString("生成校准参数"));
    EXPECT_EQ(prompter.prompts[0].text, QString("At least four pixels are needed."));
    // A refused fit must not leave half-replaced coefficients that could then be written to the
    // device.
    EXPECT_EQ(WavelengthCalibrationProbe::coefficientEdits(*page)[0]->text(), c0);

    // A pixel typed into an unmatched row counts like a found one.
    WavelengthCalibrationProbe::calibrationTable(*page)->item(27, 3)->setText("1780");
    // The three remaining pixels and the typed one make four, the smallest number the fit accepts.
    prompter.prompts.clear();
    WavelengthCalibrationProbe::generateButton(*page)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString("计算完成"));
    EXPECT_NE(WavelengthCalibrationProbe::coefficientEdits(*page)[0]->text(), c0);
}

// The mercury doublet 576.96/579.07 nm seen as one blended peak at 578 nm: one of the two lines
// keeps it with a deviation of about 1 nm, marked red. The operator is asked before the fit and
// the answer decides whether that pair is in it.
TEST_F(WavelengthCalibrationFixture, ARedPairIsLeftOutOfTheFitOnlyWhenTheOperatorSaysSo)
{
    const QVector<double> hg = LampLineTables::lines(0);
    // Five lines lie close to their standards and the sixth falls between two of them. That gives
    // six pairs, of which five are left without the red one.
    selectDevice(lampDevice({hg[0] + 0.3, hg[5] + 0.2, hg[8] - 0.2, hg[12] + 0.1, hg[20] - 0.3, 578.0}));
    WavelengthCalibrationProbe::measureButton(*page)->click();
    // p and y collect the pairs without the red one, pAll and yAll collect every matched pair. The
    // two expected fits come from these sets.
    std::vector<double> p, y, pAll, yAll;
    int redRow = -1;
    for (int row = 0; row < 29; ++row) {
        if (cell(row, 3) == "0")
            continue;
        pAll.push_back(cell(row, 3).toDouble());
        yAll.push_back(hg[row]);
        if (background(row, 4) == Red) {
            redRow = row;
            // The pair is already in pAll and yAll at this point, so skipping the rest keeps it
            // out of the smaller set alone.
            continue;
        }
        p.push_back(cell(row, 3).toDouble());
        y.push_back(hg[row]);
    }
    ASSERT_GE(redRow, 0) << "the blended peak is not marked";
    EXPECT_GT(std::abs(hg[redRow] - 578.0), 0.8);
    ASSERT_EQ(p.size(), size_t(5));
    ASSERT_EQ(pAll.size(), size_t(6));
    const QString dir = TestSupport::makeTempDir("linecalred");
    const char *fit = R"(
import sys, numpy as np
c = np.polyfit(np.loadtxt(sys.argv[1]), np.loadtxt(sys.argv[2]), 3)
for v in c[::-1]: print(repr(float(v)))
)";
    const std::vector<double> without = TestSupport::pythonNumbers(
        fit, {TestSupport::writeNumbers(dir + "/p.txt", p), TestSupport::writeNumbers(dir + "/y.txt", y)});
    const std::vector<double> with = TestSupport::pythonNumbers(
        fit, {TestSupport::writeNumbers(dir + "/pa.txt", pAll), TestSupport::writeNumbers(dir + "/ya.txt", yAll)});
    ASSERT_EQ(without.size(), size_t(4));
    ASSERT_EQ(with.size(), size_t(4));
    // Reads the fields anew at each call, so the same check serves after each click. It returns a
    // bool instead of asserting, because one use below needs the answer to be false.
    auto coefficientsAre = [&](const std::vector<double> &c) {
        for (int k = 0; k < 4; ++k) {
            const double v = WavelengthCalibrationProbe::coefficientEdits(*page)[k]->text().toDouble();
            if (std::abs(v - c[size_t(k)]) > std::abs(c[size_t(k)]) * 1e-5)
                return false;
        }
        return true;
    };
    // The question names the standard wavelength of the red line with three decimals, as the table
    // shows it, and not the measured 578 nm.
    const QString question = QString("1条谱线的偏差超过0.8 nm（标红，可能是重叠的谱峰）：%1 nm。\n是否将其排除，不参与计算？")
                                 .arg(QString::number(hg[redRow], 'f', 3));

    // Yes: the red pair is left out.
    prompter.prompts.clear();
    prompter.buttonAnswers << QMessageBox::Yes;
    WavelengthCalibrationProbe::generateButton(*page)->click();
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].kind, QString("question"));
    EXPECT_EQ(prompter.prompts[0].text, question);
    EXPECT_EQ(prompter.prompts[1].text, QString("计算完成"));
    EXPECT_TRUE(coefficientsAre(without));
    // Without this check the one above would prove little, since both fits could agree within the
    // tolerance.
    EXPECT_FALSE(coefficientsAre(with));

    // No: the operator keeps it in.
    prompter.prompts.clear();
    prompter.buttonAnswers << QMessageBox::No;
    WavelengthCalibrationProbe::generateButton(*page)->click();
    ASSERT_EQ(prompter.prompts.size(), 2);
    // The same question comes again because the first answer applied to one calculation. The red
    // row was left in the table and was not removed by it.
    EXPECT_EQ(prompter.prompts[0].text, question);
    EXPECT_TRUE(coefficientsAre(with));

    // A pixel typed over the red one is the operator's: no question, it counts.
    WavelengthCalibrationProbe::calibrationTable(*page)->item(redRow, 3)->setText(QString::number(int(pAll[0]) + 900));
    // No answer is queued this time, as just the result box is expected. The typed pixel is 900
    // above that of the first matched row, so it is no longer the one the measurement put there.
    prompter.prompts.clear();
    WavelengthCalibrationProbe::generateButton(*page)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString("计算完成"));
}

// Slots 1-4 and 19 into the labels of rows BASE … X^4; row X^5 (slot 20) emptied unread.
TEST_F(WavelengthCalibrationFixture, ReadsTheDevicesSlots)
{
    ZelSimDeviceScript s = lampDevice({});
    s.eeprom.insert(1, "198.5");
    // Slots filled with 0xFF or with zeros hold no text, and both have to give an empty label
    // instead of unreadable characters.
    s.eeprom.insert(2, QByteArray(16, '\xFF'));
    s.eeprom.insert(3, QByteArray(16, '\0'));
    // The length is given explicitly because the text contains a zero byte. The label has to end
    // there and show "abc" without the bytes behind it.
    s.eeprom.insert(4, QByteArray("abc\0xyz", 7));
    s.eeprom.insert(19, "S19-TEXT");
    // This slot has a text of its own, so the empty label of row 5 cannot be explained by an empty
    // slot.
    s.eeprom.insert(20, "twenty");
    selectDevice(s);
    // Row 5 has to be cleared and row 6 left as it is. Two different marker texts tell these cases
    // apart.
    WavelengthCalibrationProbe::deviceValueLabels(*page)[5]->setText("stale");
    WavelengthCalibrationProbe::deviceValueLabels(*page)[6]->setText("kept");
    sdk->clearCallLog();
    WavelengthCalibrationProbe::readButton(*page)->click();
    const QStringList expected = {"198.5", "", "", "abc", "S19-TEXT", "", "kept"};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(WavelengthCalibrationProbe::deviceValueLabels(*page)[row]->text(), expected[row]) << "row " << row;
    // The log fixes the order and the length of the reads, and shows that slot 20 is not read.
    EXPECT_EQ(slotCalls(), QStringList({"readEEPROMSlot slot=1 length=16", "readEEPROMSlot slot=2 length=16",
                                        "readEEPROMSlot slot=3 length=16", "readEEPROMSlot slot=4 length=16",
                                        "readEEPROMSlot slot=19 length=16"}));

    // A device that does not answer leaves every label empty.
    sdk->failNext(0, "readEEPROMSlot", 9, 5);
    // The labels still show the first read, such as "198.5", so empty ones prove that a failed
    // read does not leave old values standing.
    WavelengthCalibrationProbe::readButton(*page)->click();
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(WavelengthCalibrationProbe::deviceValueLabels(*page)[row]->text(), QString()) << "row " << row;
}

TEST_F(WavelengthCalibrationFixture, WritesTheFourFieldsAfterTheQuestion)
{
    ZelSimDeviceScript s = lampDevice({});
    // Known old contents make an overwritten slot distinguishable from an untouched one.
    for (int slot = 1; slot <= 4; ++slot)
        s.eeprom.insert(slot, "old" + QByteArray::number(slot));
    selectDevice(s);
    const QStringList fields = {"198.512", "0.399871", "-1.23457e-05", "3.1e-09"};
    for (int k = 0; k < 4; ++k)
        WavelengthCalibrationProbe::coefficientEdits(*page)[k]->setText(fields[k]);

    // No: nothing is read or written.
    sdk->clearCallLog();
    prompter.buttonAnswers << QMessageBox::No;
    WavelengthCalibrationProbe::writeButton(*page)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("question"));
    EXPECT_EQ(prompter.prompts[0].title, QString("问题"));
    EXPECT_EQ(prompter.prompts[0].text, QString("确定将新的校准参数写入光谱仪中？写入后将丢失以前的参数，请谨慎操作"));
    EXPECT_TRUE(slotCalls().isEmpty());

    // Yes: each slot gets its field's bytes and zeros to 15 bytes, with a pause between two.
    prompter.prompts.clear();
    prompter.buttonAnswers << QMessageBox::Yes;
    WavelengthCalibrationProbe::writeButton(*page)->click();
    QStringList writes;
    // The page may read slots as well while it writes, so the comparison is limited to the write
    // calls.
    for (const QString &call : slotCalls())
        if (call.startsWith("writeEEPROMSlot"))
            writes << call;
    QStringList expected;
    // "198.512" has 7 bytes and is followed by 8 zeros. The padding matters because a shorter new
    // text would otherwise leave the end of the old one in the slot.
    for (int k = 0; k < 4; ++k)
        expected << QString("writeEEPROMSlot slot=%1 length=15 bytes=%2").arg(k + 1).arg(QString::fromLatin1(zeroFilled(fields[k].toUtf8(), 15).toHex()));
    EXPECT_EQ(writes, expected);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(sdk->eepromSlot(0, k + 1), zeroFilled(fields[k].toUtf8(), 15));
    // Four writes have three gaps between them. The fixture records the requested pauses instead
    // of waiting for them.
    EXPECT_EQ(pauses, QList<int>({300, 300, 300}));
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].kind, QString("information"));
    EXPECT_EQ(prompter.prompts[1].title, QString("成功"));
    EXPECT_EQ(prompter.prompts[1].text, QString("参数写入成功 请重启设备"));
}

TEST_F(WavelengthCalibrationFixture, WriteRefusalsAndFailures)
{
    ZelSimDeviceScript s = lampDevice({});
    for (int slot = 1; slot <= 4; ++slot)
        s.eeprom.insert(slot, "old" + QByteArray::number(slot));
    selectDevice(s);
    // The question is prompts[0] and the warning prompts[1]. A failed ASSERT leaves just this
    // lambda, so the test itself goes on.
    auto expectFailureBox = [this](const char *why) {
        ASSERT_EQ(prompter.prompts.size(), 2) << why;
        EXPECT_EQ(prompter.prompts[1].kind, QString("warning")) << why;
        EXPECT_EQ(prompter.prompts[1].title, QString("错误")) << why;
        EXPECT_EQ(prompter.prompts[1].text, QString("参数写入失败，请重新校准")) << why;
    };
    const QStringList good = {"198.512", "0.399871", "-1.23457e-05", "3.1e-09"};

    // A field that is no number, or that needs more than 15 bytes: nothing is written.
    const QStringList bad = {"abc", "1.2345678901234567", ""};
    for (const QString &text : bad) {
        for (int k = 0; k < 4; ++k)
            WavelengthCalibrationProbe::coefficientEdits(*page)[k]->setText(good[k]);
        // The bad text goes into the third field, behind two good ones. If the fields were checked
        // one at a time while writing, slots 1 and 2 would already be changed.
        WavelengthCalibrationProbe::coefficientEdits(*page)[2]->setText(text);
        sdk->clearCallLog();
        prompter.prompts.clear();
        prompter.buttonAnswers << QMessageBox::Yes;
        WavelengthCalibrationProbe::writeButton(*page)->click();
        expectFailureBox(text.toUtf8().constData());
        EXPECT_EQ(sdk->callCount("writeEEPROMSlot"), 0) << text.toStdString();
    }

    // Slot 3 fails: slots 1 and 2 hold their old bytes again, no success is shown.
    for (int k = 0; k < 4; ++k)
        WavelengthCalibrationProbe::coefficientEdits(*page)[k]->setText(good[k]);
    // The hook gets the running count of pauses. The second one comes after slot 2 is written, so
    // the failure armed there hits slot 3. Arming it before the click would hit the first write
    // instead.
    onPause = [this](int n) {
        if (n == 2)
            sdk->failNext(0, "writeEEPROMSlot", 9);
    };
    prompter.prompts.clear();
    prompter.buttonAnswers << QMessageBox::Yes;
    WavelengthCalibrationProbe::writeButton(*page)->click();
    expectFailureBox("slot 3");
    // Both sides are filled to 16 bytes, so a restored slot may carry trailing zeros that the
    // short original text did not have. Slots 3 and 4 are included because they have to keep their
    // old text too.
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(zeroFilled(sdk->eepromSlot(0, slot), 16), zeroFilled("old" + QByteArray::number(slot), 16)) << "slot " << slot;
}
