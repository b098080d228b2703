// What the colour panel's choosers choose, without the panel: the tables each choice loads, the
// reference white of the pair, and the results map the colour result file is written from.
#include "colour/ColourMatchingTables.h"
#include "colour/ColourSelection.h"
#include "colour/ColourSpaces.h"
#include "colour/ColourTables.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {
class ColourSelectionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        loadObserverTable(defaultObserverFile);
        loadIlluminantTable(defaultIlluminantFile);
    }
};
} // namespace

TEST_F(ColourSelectionTest, TheDefaultsAndTheMapInColumnOrder)
{
    loadObserverTable("ciexyz_1964_10.dat");
    ColourSelection selection;
    // The defaults are loaded again: the 2° ȳ is 1 at 555 nm.
    ASSERT_EQ(observerWavelengths.size(), 471u);
    EXPECT_NEAR(observerYBar[555 - 360], 1.0, 1e-9);
    EXPECT_FALSE(selection.computeEnabled);
    EXPECT_FALSE(selection.saveEnabled);
    const QMap<QString, QVariant> &map = selection.resultMap();
    EXPECT_EQ(map.keys(), (QStringList{"1:测量标准：", "2:测量光源：", "3:XYZ:", "4:xyY:", "5:Lab:", "6:LCH_Lab:",
                                       "7:Luv:", "8:LCH_Luv:", "9:sRGB"}));
    EXPECT_EQ(map.value("2:测量光源：").toList(), (QVariantList{QString("1:D65 光源")}));

    selection.recordTriple(ColourSelection::labKey, 1.5, -2.0, 3.25);
    EXPECT_EQ(selection.resultMap().value("5:Lab:").toList(), (QVariantList{1.5, -2.0, 3.25}));
    EXPECT_EQ(selection.resultMap().size(), 9);
}

TEST_F(ColourSelectionTest, EachChoiceLoadsItsTableAndTheWhiteOfThePair)
{
    struct Case
    {
        const char *observer;
        const char *illuminant;
        const char *locus; // what the diagram is to show; empty: an unknown observer
        double white[3];   // whitePoint afterwards, on the scale of 100
    };
    const Case cases[] = {
        {"CIE 1931", "5:C", "cie_1931.csv", {98.074, 100.0, 118.232}},
        {"CIE 1931", "3:A", "cie_1931.csv", {109.85, 100.0, 35.585}},
        {"CIE 1964", "3:A", "cie_1964.csv", {111.144, 100.0, 35.2}},
        {"CIE 1964", "2:D50", "cie_1964.csv", {96.72, 100.0, 81.43}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.observer) + " " + c.illuminant);
        ColourSelection selection;
        selection.setChoices("CIE 1931", "1:D65");
        selection.chooseIlluminant(c.illuminant);
        EXPECT_EQ(selection.chooseObserver(c.observer), QString(c.locus));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(whitePoint[size_t(i)], c.white[i], 1e-9) << i;
        EXPECT_EQ(selection.resultMap().value("1:测量标准：").toList(), (QVariantList{QString(c.observer)}));
        EXPECT_EQ(selection.resultMap().value("2:测量光源：").toList(), (QVariantList{QString(c.illuminant)}));
    }
    // The 10° table is loaded: the CIE's ȳ10 at 555 nm is 0.99911 (the 2° ȳ is 1 there).
    ASSERT_EQ(observerWavelengths.size(), 471u);
    EXPECT_NEAR(observerYBar[555 - 360], 0.99911, 1e-9);

    // A text that names no observer keeps the table and the white, and is still filed.
    loadObserverTable(defaultObserverFile);
    ColourSelection selection;
    selection.setChoices("CIE 1931", "1:D65");
    selection.applyWhitePoint();
    EXPECT_TRUE(selection.chooseObserver("CIE 2006").isEmpty());
    EXPECT_NEAR(whitePoint[0], 95.047, 1e-9);
    EXPECT_NEAR(observerYBar[555 - 360], 1.0, 1e-9);
    EXPECT_EQ(selection.resultMap().value("1:测量标准：").toList(), (QVariantList{QString("CIE 2006")}));
}
