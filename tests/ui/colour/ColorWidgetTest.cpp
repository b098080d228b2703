// The colour panel: what a fresh panel shows, the "计算" gate, the choosers with their tables,
// reference white and diagram, the setters' map entries and label formats, and the "保存" box.
#include "colorWidgetProbe.h"
#include "ui/colour/CIEdiagram.h"
#include "colour/ColorResult.h"
#include "colour/ColourMatchingTables.h"
#include "colour/ColourResultPanel.h"
#include "colour/ColourSpaces.h"
#include "colour/ColourTables.h"
#include "TestSupport.h"
#include "ui/colour/colorWidget.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPixmap>
#include <QScrollArea>

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

// Readable failure messages for texts.
namespace {

// Texts come in a fixed order, the seven triples first and then the four single-value labels, so
// two lists taken from one panel can be compared whole to show that no label changed.
QStringList labelTexts(const colorWidget *panel)
{
    QStringList texts;
    for (const auto &group : colorWidgetProbe::tripleLabels(*panel))
        for (QLabel *label : group)
            texts << label->text();
    for (QLabel *label : {colorWidgetProbe::cctLabel(*panel), colorWidgetProbe::dominantWavelengthLabel(*panel), colorWidgetProbe::solarLabel(*panel), colorWidgetProbe::nirLabel(*panel)})
        texts << label->text();
    return texts;
}

// What the diagram shows once its tab is shown (it is painted on its first showing).
QImage shownImage(const colorWidget *panel)
{
    // The returned image is dropped on purpose. The call gets the diagram painted, because the
    // pixmap of a diagram that has not been shown is just a clear placeholder, and reading it
    // first would compare blanks.
    colorWidgetProbe::diagram(*panel)->diagramImage();
    return colorWidgetProbe::diagram(*panel)->pixmap(Qt::ReturnByValue).toImage();
}

// The rows of a CIE colour-matching table in tests/data: wavelength → (x̄, ȳ, z̄).
std::vector<std::array<double, 4>> cmfRows(const QString &file)
{
    QFile f(TestSupport::testDataDir() + "/cie/" + file);
    std::vector<std::array<double, 4>> rows;
    // A table that cannot be opened gives an empty list rather than a failure here, so a caller
    // has to assert that rows came back or its loop over them would pass without checking
    // anything.
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    // The first line holds the column headings and is thrown away.
    f.readLine();
    while (!f.atEnd()) {
        const QList<QByteArray> parts = f.readLine().trimmed().split(',');
        // Lines that do not split into exactly four fields, such as a blank last line, are
        // skipped, which also keeps the indexing below within the list.
        if (parts.size() == 4)
            rows.push_back({parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()});
    }
    return rows;
}

// The record page as the panel asks it, showing one named record.
struct NamedRecordHost : ColourPanelHost
{
    QString currentRecordName() const override { return "grey card"; }
};

class ColorWidgetTest : public ::testing::Test
{
protected:
    // The observer and illuminant tables are globals that the choosers of a panel reload. The
    // panel goes first, then both defaults are loaded again, so a case that chose 3:A or CIE 1964
    // does not leave its tables to the next one.
    void TearDown() override
    {
        owned.reset();
        loadObserverTable(defaultObserverFile);
        loadIlluminantTable(defaultIlluminantFile);
    }

    // A new panel, as the window makes it; the previous one of the case goes first.
    colorWidget *makePanel(const ColourPanelHost *host = nullptr)
    {
        // Assigning to owned alone would build the new panel while the old one still lives.
        // Resetting first means that two panels of the fixture never exist together.
        owned.reset();
        owned = host ? std::make_unique<colorWidget>(*host) : std::make_unique<colorWidget>();
        return owned.get();
    }

    // Declared ahead of owned: members are destroyed in reverse order, so the host outlives a
    // panel built over it.
    NamedRecordHost greyCard;
    std::unique_ptr<colorWidget> owned;

    // A 50 % grey over 120 … 900 nm at 5 nm, with four black points at 100 … 115 nm so that it
    // passes the plausibility test. The spline's ripple from that step decays by about 0.27 a
    // knot, so from 360 nm on (48 knots later) the grey is flat to far below rounding.
    static void grey(std::vector<double> *x, std::vector<double> *y)
    {
        // Points are appended, so the caller passes empty vectors. The loop gives 161 of them:
        // 100, 105, 110 and 115 nm at 0, then 50 from 120 nm on.
        for (int nm = 100; nm <= 900; nm += 5) {
            x->push_back(nm);
            y->push_back(nm < 120 ? 0.0 : 50.0);
        }
    }
};

TEST_F(ColorWidgetTest, AFreshPanelShowsTheDefaults)
{
    colorWidget *panel = makePanel();
    EXPECT_EQ(panel->parent(), nullptr);
    EXPECT_EQ(panel->styleSheet(), QString("QWidget{font-size: 15px;}"));

    EXPECT_EQ(colorWidgetProbe::observerCombo(*panel)->currentText(), QString("CIE 1931"));
    EXPECT_EQ(colorWidgetProbe::illuminantCombo(*panel)->currentText(), QString("1:D65"));
    QStringList observers, illuminants;
    for (int i = 0; i < colorWidgetProbe::observerCombo(*panel)->count(); ++i)
        observers << colorWidgetProbe::observerCombo(*panel)->itemText(i);
    for (int i = 0; i < colorWidgetProbe::illuminantCombo(*panel)->count(); ++i)
        illuminants << colorWidgetProbe::illuminantCombo(*panel)->itemText(i);
    EXPECT_EQ(observers, (QStringList{"CIE 1931", "CIE 1964"}));
    EXPECT_EQ(illuminants, (QStringList{"1:D65", "2:D50", "3:A", "4:B", "5:C"}));

    EXPECT_FALSE(colorWidgetProbe::computeBox(*panel)->isChecked());
    EXPECT_FALSE(colorWidgetProbe::saveBox(*panel)->isChecked());
    EXPECT_EQ(colorWidgetProbe::computeBox(*panel)->text(), QString("计算"));
    EXPECT_EQ(colorWidgetProbe::saveBox(*panel)->text(), QString("保存"));
    EXPECT_FALSE(panel->isComputeEnabled());
    EXPECT_FALSE(panel->isSaveEnabled());
    EXPECT_EQ(colorWidgetProbe::nameLabel(*panel)->text(), QString("-"));
    // The labels of a fresh panel are empty although its map already holds zeros for the same
    // quantities; a label gets text when a setter runs.
    for (const QString &text : labelTexts(panel))
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    for (const auto &group : colorWidgetProbe::tripleLabels(*panel))
        for (QLabel *label : group)
            EXPECT_TRUE(label->alignment() & Qt::AlignRight);

    // The reference white of D65 for the 2° observer, on the scale of 100.
    EXPECT_NEAR(whitePoint[0], 95.047, 1e-9);
    EXPECT_NEAR(whitePoint[1], 100.0, 1e-9);
    EXPECT_NEAR(whitePoint[2], 108.883, 1e-9);
    // The default tables are loaded: the 2° ȳ is 1 at 555 nm, D65 is 100 at 560 nm.
    ASSERT_EQ(observerWavelengths.size(), 471u);
    // The table runs from 360 to 830 nm in steps of 1 nm, hence 471 entries, and the index of a
    // wavelength is nm − 360; 555 nm sits at 195.
    EXPECT_EQ(observerWavelengths[555 - 360], 555.0);
    EXPECT_NEAR(observerYBar[555 - 360], 1.0, 1e-9);
    ASSERT_FALSE(illuminantWavelengths.empty());
    EXPECT_EQ(illuminantWavelengths.front(), 360.0);

    const QMap<QString, QVariant> map = panel->resultMapCopy();
    // QMap returns its keys sorted, so the leading digits fix the order of the entries. The keys
    // are matched as exact text: the first two end in a full-width colon, the next six in a plain
    // one, and the last has none.
    EXPECT_EQ(map.keys(), (QStringList{"1:测量标准：", "2:测量光源：", "3:XYZ:", "4:xyY:", "5:Lab:", "6:LCH_Lab:",
                                       "7:Luv:", "8:LCH_Luv:", "9:sRGB"}));
    EXPECT_EQ(map.value("1:测量标准：").toList(), (QVariantList{QString("CIE 1931")}));
    // The starting entry carries the word 光源 after the name, which the chooser's text does not.
    // Once an illuminant is chosen the entry is the chooser text alone, as the D50 case below
    // checks.
    EXPECT_EQ(map.value("2:测量光源：").toList(), (QVariantList{QString("1:D65 光源")}));
    for (const QString &key : map.keys().mid(2))
        EXPECT_EQ(map.value(key).toList(), (QVariantList{0, 0, 0})) << key.toStdString();

    // The groups in the order the operator reads them.
    QStringList titles;
    // The search is limited to direct children, so a group box nested inside another would not add
    // its title to the list. The empty strings stand for groups without a title.
    for (QGroupBox *group : colorWidgetProbe::scrollArea(*panel)->widget()->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        titles << group->title();
    EXPECT_EQ(titles, (QStringList{"", "标准选择", "XYZ", "xyY", "Lab", "Luv", "LCH_ab", "LCH_uv", "sRGB", "", ""}));
}

// The tick is tested inside compute and show, not by the caller: both are called as usual here,
// and result.X stays 0 while map, labels, name and diagram keep their earlier state.
TEST_F(ColorWidgetTest, WithComputeUntickedASpectrumChangesNothing)
{
    colorWidget *panel = makePanel();
    const QMap<QString, QVariant> mapBefore = panel->resultMapCopy();
    const QImage imageBefore = shownImage(panel);
    std::vector<double> x, y;
    grey(&x, &y);
    ColorResult result;
    result.compute(*panel, x, y, std::vector<double>(x.size(), 1.0));
    result.show(*panel);
    EXPECT_EQ(result.X, 0.0);
    EXPECT_EQ(panel->resultMapCopy(), mapBefore);
    for (const QString &text : labelTexts(panel))
        EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(colorWidgetProbe::nameLabel(*panel)->text(), QString("-"));
    EXPECT_EQ(shownImage(panel), imageBefore);
}

TEST_F(ColorWidgetTest, WithComputeTickedAGreyShowsItsAnalyticValues)
{
    colorWidget *panel = makePanel(&greyCard);
    colorWidgetProbe::computeBox(*panel)->click();
    ASSERT_TRUE(panel->isComputeEnabled());
    // Taken after the tick but before the result, so the marker is the one thing that can make the
    // later image differ.
    const QImage unmarked = shownImage(panel);

    std::vector<double> x, y;
    grey(&x, &y);
    ColorResult result;
    result.compute(*panel, x, y, std::vector<double>(x.size(), 1.0));
    result.show(*panel);

    // A flat 50 % reflector: Y = 50 and L* = 116 · 0.5^(1/3) − 16 against any white.
    const auto &xyz = colorWidgetProbe::tripleLabels(*panel)[colorWidget::GroupXYZ];
    EXPECT_EQ(xyz[1]->text(), QString("50.0000"));
    // With Y/Yn = 0.5 the cube root is 0.7937, so L* = 92.0693 − 16 = 76.0693. The label is
    // compared as text with four decimals.
    const double lstar = 116.0 * std::cbrt(0.5) - 16.0;
    EXPECT_EQ(colorWidgetProbe::tripleLabels(*panel)[colorWidget::GroupLab][0]->text(), QString::number(lstar, 'f', 4));
    // Its chromaticity is the illuminant's: D65 (0.3127, 0.3290) to the table's precision.
    const QVariantList xyY = panel->resultMapCopy().value("4:xyY:").toList();
    // An assertion and not an expectation, because the next lines index the list and would read
    // past its end if the entry were missing.
    ASSERT_EQ(xyY.size(), 3);
    EXPECT_NEAR(xyY[0].toDouble(), 0.3127, 2e-4);
    EXPECT_NEAR(xyY[1].toDouble(), 0.3290, 2e-4);
    EXPECT_NEAR(xyY[2].toDouble(), 50.0, 1e-9);
    EXPECT_EQ(colorWidgetProbe::nameLabel(*panel)->text(), QString("grey card"));
    // The sample is marked on the shown copy; the stored diagram stays unmarked.
    EXPECT_NE(shownImage(panel), unmarked);
    EXPECT_EQ(colorWidgetProbe::diagram(*panel)->diagramImage(), unmarked);
}

// The reference white depends on both choosers. Changing them one after the other shows that the
// second change keeps the first: the white moves from A for 2° to A for 10°, not back to D65.
TEST_F(ColorWidgetTest, IlluminantAThenTheTenDegreeObserver)
{
    colorWidget *panel = makePanel();
    colorWidgetProbe::illuminantCombo(*panel)->setCurrentText("3:A");
    // Still the 2° observer: A's 2° white.
    EXPECT_NEAR(whitePoint[0], 109.85, 1e-9);
    EXPECT_NEAR(whitePoint[2], 35.585, 1e-9);
    colorWidgetProbe::observerCombo(*panel)->setCurrentText("CIE 1964");

    EXPECT_NEAR(whitePoint[0], 111.144, 1e-9);
    EXPECT_NEAR(whitePoint[1], 100.0, 1e-9);
    EXPECT_NEAR(whitePoint[2], 35.2, 1e-9);

    // The 10° colour-matching functions, against the CIE's own table.
    const auto rows = cmfRows("cie1964_10deg_cmf_1nm.csv");
    ASSERT_FALSE(rows.empty());
    for (const auto &row : rows) {
        const int nm = int(row[0]);
        // Rows outside the loaded range are left out, since nm − 360 would not be a valid index
        // for them, and of the rest the multiples of 50 from 400 to 800 nm are enough of a sample.
        if (nm < 360 || nm > 830 || nm % 50 != 0)
            continue;
        const size_t i = size_t(nm - 360);
        ASSERT_LT(i, observerWavelengths.size());
        EXPECT_EQ(observerWavelengths[i], double(nm));
        EXPECT_NEAR(observerXBar[i], row[1], 1e-9) << nm;
        EXPECT_NEAR(observerYBar[i], row[2], 1e-9) << nm;
        EXPECT_NEAR(observerZBar[i], row[3], 1e-9) << nm;
    }
    // Illuminant A is Planck's radiator at 2848 K (c2 = 1.435e7 nm·K), 100 at 560 nm.
    ASSERT_EQ(illuminantWavelengths.front(), 360.0);
    // Planck's law as a ratio to its value at 560 nm, so the constant factor cancels. At 560 nm
    // the power term is 1 and the two exponentials are equal, which leaves exactly 100.
    auto planckA = [](double nm) {
        return 100.0 * std::pow(560.0 / nm, 5) * (std::exp(1.435e7 / (2848.0 * 560.0)) - 1.0)
            / (std::exp(1.435e7 / (2848.0 * nm)) - 1.0);
    };
    for (int nm : {360, 450, 560, 700, 830}) {
        ASSERT_LT(size_t(nm - 360), illuminantPower.size());
        // The tolerance is relative because the curve rises steeply, from about 6 at 360 nm to
        // about 260 at 830 nm; one absolute limit would be too loose at one end or too tight at
        // the other.
        EXPECT_NEAR(illuminantPower[size_t(nm - 360)], planckA(nm), planckA(nm) * 1e-5) << nm;
    }

    // The diagram is the 10° one, as a fresh diagram of that locus and that size draws it.
    const QSize side = colorWidgetProbe::diagram(*panel)->size();
    CIEdiagram fresh;
    fresh.resize(side);
    fresh.setObserver("cie_1964.csv");
    EXPECT_TRUE(colorWidgetProbe::diagram(*panel)->locusPath().endsWith("/cie_1964.csv"));
    EXPECT_EQ(colorWidgetProbe::diagram(*panel)->diagramImage(), fresh.diagramImage());
    // The counter-check: a diagram left at its default 2° locus must look different, or the
    // equality above would prove nothing about the observer.
    CIEdiagram twoDegree;
    twoDegree.resize(side);
    EXPECT_NE(colorWidgetProbe::diagram(*panel)->diagramImage(), twoDegree.diagramImage());

    const QMap<QString, QVariant> map = panel->resultMapCopy();
    EXPECT_EQ(map.value("1:测量标准：").toList(), (QVariantList{QString("CIE 1964")}));
    EXPECT_EQ(map.value("2:测量光源：").toList(), (QVariantList{QString("3:A")}));
}

TEST_F(ColorWidgetTest, ChoosingD50KeepsTheChooserTextInTheMap)
{
    colorWidget *panel = makePanel();
    colorWidgetProbe::illuminantCombo(*panel)->setCurrentText("2:D50");
    EXPECT_EQ(panel->resultMapCopy().value("2:测量光源：").toList(), (QVariantList{QString("2:D50")}));
    EXPECT_NEAR(whitePoint[0], 96.422, 1e-9);
    EXPECT_NEAR(whitePoint[2], 82.521, 1e-9);
}

TEST_F(ColorWidgetTest, SettersFillTheMapAndFormatTheLabels)
{
    colorWidget *panel = makePanel();
    struct Case
    {
        const char *key;
        int group;
        // A pointer to member lets one loop run the seven setters, which share a signature,
        // against their own map key and label group.
        void (colorWidget::*set)(double, double, double);
    };
    const Case cases[] = {
        {"3:XYZ:", colorWidget::GroupXYZ, &colorWidget::setXYZ},
        {"4:xyY:", colorWidget::GroupxyY, &colorWidget::setxyY},
        {"5:Lab:", colorWidget::GroupLab, &colorWidget::setLab},
        {"6:LCH_Lab:", colorWidget::GroupLCHab, &colorWidget::setLCHab},
        {"7:Luv:", colorWidget::GroupLuv, &colorWidget::setLuv},
        {"8:LCH_Luv:", colorWidget::GroupLCHuv, &colorWidget::setLCHuv},
        {"9:sRGB", colorWidget::GroupSRGB, &colorWidget::setSRGB},
    };
    // The map keeps the numbers as given while the labels round to four decimals: 0.123456 shows
    // as 0.1235 and −7.00006 as −7.0001. The three values differ, so swapped components would be
    // noticed.
    for (const Case &c : cases) {
        (panel->*c.set)(41.24, 0.123456, -7.00006);
        EXPECT_EQ(panel->resultMapCopy().value(c.key).toList(), (QVariantList{41.24, 0.123456, -7.00006})) << c.key;
        const auto &labels = colorWidgetProbe::tripleLabels(*panel)[size_t(c.group)];
        EXPECT_EQ(labels[0]->text(), QString("41.2400")) << c.key;
        EXPECT_EQ(labels[1]->text(), QString("0.1235")) << c.key;
        EXPECT_EQ(labels[2]->text(), QString("-7.0001")) << c.key;
    }
    // Temperature and wavelength are shown with one decimal, 6504.27 as 6504.3 and 575.04 as
    // 575.0; the reflectances below get two, so 3.004 keeps its zeros as 3.00.
    panel->setCctAndDominantWavelength(6504.27, 575.04);
    EXPECT_EQ(colorWidgetProbe::cctLabel(*panel)->text(), QString("6504.3"));
    EXPECT_EQ(colorWidgetProbe::dominantWavelengthLabel(*panel)->text(), QString("575.0"));
    panel->setReflectance(45.678, 3.004);
    EXPECT_EQ(colorWidgetProbe::solarLabel(*panel)->text(), QString("45.68"));
    EXPECT_EQ(colorWidgetProbe::nirLabel(*panel)->text(), QString("3.00"));
    panel->setSpectrumName("sample 7");
    EXPECT_EQ(colorWidgetProbe::nameLabel(*panel)->text(), QString("sample 7"));
    // Temperature, wavelength, reflectances and name are shown but not kept.
    EXPECT_EQ(panel->resultMapCopy().size(), 9);
}

TEST_F(ColorWidgetTest, TickingSaveChangesNothingElse)
{
    colorWidget *panel = makePanel();
    const QMap<QString, QVariant> map = panel->resultMapCopy();
    const QStringList labels = labelTexts(panel);
    colorWidgetProbe::saveBox(*panel)->click();
    EXPECT_TRUE(panel->isSaveEnabled());
    EXPECT_FALSE(panel->isComputeEnabled());
    EXPECT_EQ(panel->resultMapCopy(), map);
    EXPECT_EQ(labelTexts(panel), labels);
    colorWidgetProbe::saveBox(*panel)->click();
    EXPECT_FALSE(panel->isSaveEnabled());
    EXPECT_EQ(panel->resultMapCopy(), map);
}

// The tick and the results belong to the panel object, not to the shared tables, so a panel made
// after another one is gone starts unticked and with zeros.
TEST_F(ColorWidgetTest, ANewPanelStartsFresh)
{
    colorWidget *panel = makePanel();
    colorWidgetProbe::computeBox(*panel)->click();
    panel->setXYZ(1, 2, 3);
    owned.reset();
    colorWidget *fresh = makePanel();
    EXPECT_FALSE(fresh->isComputeEnabled());
    EXPECT_EQ(fresh->resultMapCopy().value("3:XYZ:").toList(), (QVariantList{0, 0, 0}));
}

} // namespace

namespace {
// Runs a sloping spectrum, 20 at 360 nm up to 80 at 830 nm, through compute, show and an actual
// rendering. The picture is not compared with a reference; it has to be non-null and saveable, and
// its path is printed for looking at by eye.
TEST_F(ColorWidgetTest, PanelRendersAfterAResult)
{
    colorWidget *panel = makePanel(&greyCard);
    colorWidgetProbe::computeBox(*panel)->click();
    std::vector<double> x, y;
    for (int nm = 360; nm <= 830; nm += 5) {
        x.push_back(nm);
        y.push_back(20.0 + 60.0 * (nm - 360) / 470.0);
    }
    ColorResult result;
    result.compute(*panel, x, y, std::vector<double>(x.size(), 1.0));
    result.show(*panel);
    panel->resize(460, 1250);
    panel->show();
    const QPixmap picture = panel->grab();
    ASSERT_FALSE(picture.isNull());
    const QString path = TestSupport::makeTempDir("shot") + "/colour-panel.png";
    ASSERT_TRUE(picture.save(path));
    std::cout << "panel picture: " << path.toStdString() << std::endl;
}
} // namespace

// ---- controls made on the first showing ---------------------------------------------------


TEST(ColorWidgetControls, APanelNotShownHasOnlyItsFrameAndTheSelectionOfTheFirstChoices)
{
    colorWidget panel;
    // The children are searched directly, not through the probe: its accessors yield controls even
    // for a panel that was not shown, as the fixture's cases rely on, and so would hide what is
    // tested here.
    EXPECT_TRUE(panel.findChildren<QComboBox *>().isEmpty());
    EXPECT_TRUE(panel.findChildren<QCheckBox *>().isEmpty());
    EXPECT_FALSE(panel.isComputeEnabled());
    // The choices the colour file names are the tables' first entries, shown or not.
    const QVariantMap unshown = panel.resultMapCopy();
    panel.show();
    ASSERT_EQ(panel.findChildren<QComboBox *>().size(), 2);
    EXPECT_EQ(colorWidgetProbe::observerCombo(panel)->currentText(), observerFiles.constBegin().key());
    EXPECT_EQ(colorWidgetProbe::illuminantCombo(panel)->currentText(), illuminantFiles.constBegin().key());
    // Making the controls fills the choosers, which must not alter the entries the map held
    // before.
    EXPECT_EQ(panel.resultMapCopy(), unshown);
}

TEST(ColorWidgetControls, ControlsMadeOnTheFirstShowingAreConnected)
{
    colorWidget panel;
    panel.show();
    colorWidgetProbe::computeBox(panel)->click();
    EXPECT_TRUE(panel.isComputeEnabled());
    colorWidgetProbe::saveBox(panel)->click();
    EXPECT_TRUE(panel.isSaveEnabled());
    ASSERT_GE(colorWidgetProbe::illuminantCombo(panel)->count(), 2);
    // Copied after both ticks, so the difference found below can come from the illuminant chooser
    // alone.
    const QVariantMap before = panel.resultMapCopy();
    colorWidgetProbe::illuminantCombo(panel)->setCurrentIndex(1);
    EXPECT_NE(panel.resultMapCopy(), before);
}

// There is no show() here. The setters themselves have to bring the controls into being and the
// values must land in them, since a result can arrive while the panel is still hidden.
TEST(ColorWidgetControls, AResultShownBeforeTheFirstShowingMakesTheControls)
{
    colorWidget panel;
    panel.setXYZ(1.0, 2.0, 3.0);
    panel.setSpectrumName("first light");
    EXPECT_EQ(colorWidgetProbe::tripleLabels(panel)[colorWidget::GroupXYZ][1]->text(), QString("2.0000"));
    EXPECT_EQ(colorWidgetProbe::nameLabel(panel)->text(), QString("first light"));
}

// The Tab key goes through the controls made later where a panel made whole would have them:
// after the panel's scroll area, before the widgets made after the panel.
TEST(ColorWidgetControls, ControlsMadeLaterTakeThePanelsPlaceInTheTabOrder)
{
    // Declared before the window, so it is destroyed after the panel that the window owns.
    const ColourPanelHost host;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    before->setObjectName("before");
    auto *panel = new colorWidget(host, &window);
    // Qt appends a new widget to the end of the focus chain. This field exists before the panel's
    // controls do, so without being moved they would come after it in the Tab order.
    auto *after = new QLineEdit(&window);
    after->setObjectName("after");
    layout->addWidget(before);
    layout->addWidget(panel);
    layout->addWidget(after);
    colorWidgetProbe::scrollArea(*panel)->setObjectName("panelArea");
    window.show();
    // The names are given after show(), when the controls exist; they are what the expected list
    // of tab stops identifies the widgets by.
    colorWidgetProbe::computeBox(*panel)->setObjectName("compute");
    colorWidgetProbe::saveBox(*panel)->setObjectName("save");
    colorWidgetProbe::observerCombo(*panel)->setObjectName("observer");
    colorWidgetProbe::illuminantCombo(*panel)->setObjectName("illuminant");
    EXPECT_EQ(TestSupport::tabStops(window),
              QStringList({"before", "panelArea", "compute", "save", "observer", "illuminant", "after"}));
}
