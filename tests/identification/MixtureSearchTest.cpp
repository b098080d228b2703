// Mixture analysis: the screening, the choice of candidates, the fit and the
// report on synthetic Lorentzian libraries whose mixtures are known exactly,
// and the search as the panel runs it over a real library file.
#include "LibraryPanelFixture.h"
#include "identification/search/MixtureAnalysis.h"
#include "SearchTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

#include "ui/plots/QcpInclude.h"

using namespace SearchTestSupport;
using LibraryPanelFixture::ramanAxis;

namespace {

// The peaks of A and B interleave 200 cm-1 apart, far more than the 6.0 passed to lorentzians, so
// the two spectra hardly overlap and a fit can tell them apart.
const QVector<double> centresA = {500, 900, 1300};
const QVector<double> centresB = {700, 1100, 1500};

// Turns centres into positions on an axis that starts at 200 with step 1: 500 becomes index 300. A
// library axis with another start or step needs its own conversion.
QVector<qint32> peakIndices(const QVector<double> &centres)
{
    QVector<qint32> peaks;
    for (double c : centres)
        peaks << qint32(std::lround(c - 200.0));
    return peaks;
}

// B twice as high as A, so that 0.3 of it still screens above 30.
QVector<double> spectrumA()
{
    return lorentzians(ramanAxis, centresA, 6.0, 10000.0);
}
// The doubled height belongs to the pure spectrum, so the mixing factor stays the share: 0.3 of B
// gives peaks near 6000, beside 7000 for 0.7 of A.
QVector<double> spectrumB()
{
    return lorentzians(ramanAxis, centresB, 6.0, 20000.0);
}

// Weighted sum point by point. The length comes from A, so B must have at least as many values.
QVector<double> mix(double a, const QVector<double> &A, double b, const QVector<double> &B)
{
    QVector<double> y(A.size());
    for (int i = 0; i < y.size(); ++i)
        y[i] = a * A[i] + b * B[i];
    return y;
}

// The first record of that name decides. An absent name gives -1.0, which lies outside the
// tolerances used below, so a missing component fails the check instead of passing for a share of
// 0.
double purityOf(const QList<QVariantMap> &results, const QString &name)
{
    for (const QVariantMap &r : results)
        if (r.value("name").toString() == name)
            return r.value("purity").toDouble();
    return -1.0;
}

} // namespace

TEST(MixtureAnalysisTest, KnownMixtureIsSplitIntoItsShares)
{
    // The list is not const because analyse writes each score it computes back into the record as
    // "fcorr", which the checks below read.
    QList<QVariantMap> library = {libraryRecord("A", ramanAxis, spectrumA(), peakIndices(centresA)),
                                  libraryRecord("B", ramanAxis, spectrumB(), peakIndices(centresB)),
                                  libraryRecord("C", ramanAxis, lorentzians(ramanAxis, {300, 1700}), peakIndices({300, 1700}))};
    const QVector<double> y = mix(0.7, spectrumA(), 0.3, spectrumB());
    QVector<int> progress;
    const MixtureAnalysis::Outcome outcome =
        MixtureAnalysis::analyse(library, ramanAxis, y, 2, [&progress](int p) { progress << p; });
    ASSERT_TRUE(outcome.fitted);
    EXPECT_EQ(outcome.commonLength, 1601);
    // Candidates are indices into the library, best score first, and the weights follow the same
    // order. C (index 2) is screened but must not reach the fit.
    EXPECT_EQ(outcome.candidates, (QVector<int>{0, 1}));
    ASSERT_EQ(outcome.weights.size(), 2);
    // The sample is an exact sum without noise, so the fit has to return the mixing factors
    // themselves up to rounding. The shares follow from them: 100 * 0.7 / (0.7 + 0.3) = 70.
    EXPECT_NEAR(outcome.weights[0], 0.7, 1e-9);
    EXPECT_NEAR(outcome.weights[1], 0.3, 1e-9);
    ASSERT_EQ(outcome.results.size(), 2);
    EXPECT_EQ(outcome.results[0]["name"].toString(), "A");
    EXPECT_NEAR(outcome.results[0]["purity"].toDouble(), 70.0, 1e-6);
    EXPECT_NEAR(outcome.results[1]["purity"].toDouble(), 30.0, 1e-6);
    EXPECT_EQ(outcome.results[0]["purity"].type(), QVariant::Double);
    // The records that reached the score carry it; C's listed peaks meet none
    // of the sample's, so its pre-test fails and it has none.
    EXPECT_TRUE(library[0].contains("fcorr"));
    EXPECT_TRUE(library[1].contains("fcorr"));
    EXPECT_FALSE(library[2].contains("fcorr"));
    // The reported records are copies that keep the screening score next to the share. B must have
    // passed the limit of 30 to be here at all.
    EXPECT_GE(outcome.results[1]["fcorr"].toDouble(), 30.0);
    // The score list has an entry for C too, although its record carries no "fcorr"; indices into
    // scores and library therefore stay parallel.
    EXPECT_LT(outcome.scores[2], 30.0);
    // Progress: set-up, screening of 3 records, two visits of the report.
    EXPECT_EQ(progress, (QVector<int>{1, 2, 4, 5, 33, 61, 95, 96}));
}

// Checks the choice on its own, with scores given by hand, so that the limit, the order and the
// position count are tested without any spectra.
TEST(MixtureAnalysisTest, CandidateChoice)
{
    struct Case
    {
        QVector<double> scores;
        QVector<int> intensities; // values of "preintensity" per record
        int components;
        QVector<int> expected;
    };
    // The common length a record's intensities must cover: 10 values are enough, 9 are not.
    const int L = 10;
    const Case cases[] = {
        {{30.0, 29.99}, {10, 10}, 2, {0}},                        // exactly 30 is in, 29.99 out
        {{90, 80, 70, 60, 50}, {10, 10, 10, 10, 10}, 2, {0, 1, 2}}, // "2": at most three positions
        {{90, 80, 70, 60, 50}, {10, 10, 10, 10, 10}, 5, {0, 1, 2, 3, 4}},
        {{50, 90, 70}, {10, 10, 10}, 2, {1, 2, 0}},               // best first
        {{90, 80, 70, 60}, {10, 9, 10, 10}, 2, {0, 2}},           // too short: passed over, its position used up
        {{20, 10}, {10, 10}, 2, {}},
        {{90, 10, 80}, {10, 10, 10}, 2, {0, 2}},                 // the order stops at the first score below 30
    };
    for (const Case &c : cases) {
        QList<QVariantMap> library;
        for (int n : c.intensities)
            library << QVariantMap{{"preintensity", doubleBytes(QVector<double>(n, 1.0))}};
        // Expected values are record indices in order of score. In the fifth case the best three
        // positions are 0, 1 and 2; record 1 has 9 values and drops out, and record 3 does not
        // move up, which leaves {0, 2}.
        EXPECT_EQ(MixtureAnalysis::chooseCandidates(library, c.scores, c.components, L), c.expected)
            << c.scores.size() << " " << c.components;
    }
}

TEST(MixtureAnalysisTest, ReportedShares)
{
    // Record "a" already holds a purity of 100. The report must replace it with the computed
    // share, 95 below, rather than pass the old value on.
    const QList<QVariantMap> library = {QVariantMap{{"name", "a"}, {"purity", 100}}, QVariantMap{{"name", "b"}},
                                        QVariantMap{{"name", "c"}}};
    // 95 : 5 : 0: a share of exactly 5 is not reported.
    const QList<QVariantMap> results = MixtureAnalysis::reportComponents(library, {0, 1, 2}, {95.0, 5.0, 0.0});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0]["name"].toString(), "a");
    EXPECT_DOUBLE_EQ(results[0]["purity"].toDouble(), 95.0);
    // Strongest first; all weights 0 report nothing.
    const QList<QVariantMap> ordered = MixtureAnalysis::reportComponents(library, {0, 1, 2}, {10.0, 60.0, 30.0});
    // The shares are 60 for b, 30 for c and 10 for a, so the report order differs from the library
    // order.
    ASSERT_EQ(ordered.size(), 3);
    EXPECT_EQ(ordered[0]["name"].toString(), "b");
    EXPECT_EQ(ordered[2]["name"].toString(), "a");
    // With a weight sum of 0 a share would be 0/0, so this case must end in an empty list and not
    // in NaN shares.
    EXPECT_TRUE(MixtureAnalysis::reportComponents(library, {0, 1}, {0.0, 0.0}).isEmpty());
}

TEST(MixtureAnalysisTest, RecordsThatCannotTakePart)
{
    const QVector<double> y = spectrumA();
    // This axis runs from 3000 to 4600 and has no point in common with the sample's 200 to 1800.
    QVariantMap outside = libraryRecord("outside", axis(3000.0, 1.0, 1601), spectrumA());
    QVariantMap noLength = libraryRecord("no length", ramanAxis, spectrumA());
    noLength.remove("prelength");
    QVariantMap shortIntensity = libraryRecord("short", ramanAxis, spectrumA());
    // Only the intensity array is cut to 100 values; the axis keeps its 1601 points, so the arrays
    // no longer match.
    shortIntensity["preintensity"] = doubleBytes(QVector<double>(100, 1.0));
    // A valid record with fewer points: 1501 values end at 1700, beyond the last centre at 1300,
    // so the listed indices (at most 1100) stay in range.
    QVariantMap shorter = libraryRecord("A-short", axis(200.0, 1.0, 1501), spectrumA().mid(0, 1501),
                                        peakIndices(centresA));
    QList<QVariantMap> library = {outside, noLength, shortIntensity, shorter};
    const MixtureAnalysis::Outcome outcome = MixtureAnalysis::analyse(library, ramanAxis, y, 2);
    // L is the smallest positive "prelength": the record without one does not cut it to 0.
    EXPECT_EQ(outcome.commonLength, 1501);
    EXPECT_EQ(outcome.scores[0], 0.0);
    EXPECT_FALSE(library[0].contains("fcorr"));
    EXPECT_EQ(outcome.scores[1], 0.0);
    EXPECT_FALSE(library[1].contains("fcorr"));
    EXPECT_EQ(outcome.scores[2], 0.0);
    EXPECT_FALSE(library[2].contains("fcorr"));
    ASSERT_TRUE(outcome.fitted);
    // A single fitted component takes the whole share whatever its weight, since the weight is
    // divided by itself: 100.
    ASSERT_EQ(outcome.results.size(), 1);
    EXPECT_EQ(outcome.results[0]["name"].toString(), "A-short");
    EXPECT_NEAR(outcome.results[0]["purity"].toDouble(), 100.0, 1e-9);
}

using MixtureSearchTest = LibraryPanelTest;

// Same mixture as the direct test above, now stored in the database, read back and searched
// through the widget.
TEST_F(MixtureSearchTest, PanelShowsTheComponents)
{
    addSubstance("A", centresA, 10000.0);
    addSubstance("B", centresB, 20000.0);
    addSubstance("C", {300, 1700});
    sampleX = ramanAxis;
    sampleY = mix(0.7, spectrumA(), 0.3, spectrumB());
    SearchResultWidget panel(hosts(), 0);
    // The entry is found by its data value, so the order and the wording of the combo box may
    // change without touching the test.
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(panel.findChild<QComboBox *>("algorithmCombo")->findData(int(SearchMixture)));
    panel.findChild<QComboBox *>("mixtureCountCombo")->setCurrentText("2");
    ASSERT_TRUE(panel.search(1));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    ASSERT_EQ(panel.results.size(), 2);
    // The order of the results is not assumed here, and the tolerance is a whole percent instead
    // of the 1e-6 of the direct test.
    EXPECT_NEAR(purityOf(panel.results, "A"), 70.0, 1.0);
    EXPECT_NEAR(purityOf(panel.results, "B"), 30.0, 1.0);
    const QStringList lines = panel.findChild<QLabel *>("resultLabel")->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // A share a hair below 70 may show as 69.9 in the label, so both forms pass. The table cell
    // further down has to read exactly 70.0%.
    EXPECT_TRUE(lines[0].startsWith("A 69.9") || lines[0].startsWith("A 70")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("%"));
    EXPECT_TRUE(lines[1].startsWith("B 29.9") || lines[1].startsWith("B 30")) << lines[1].toStdString();
    EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->rowCount(), 2);
    EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->item(0, 1)->text(), "70.0%");
    // The components are drawn on the main plot: dark red, then dark green.
    ASSERT_EQ(plot->graphCount(), 2);
    EXPECT_EQ(plot->graph(0)->pen().color(), QColor(Qt::darkRed));
    EXPECT_EQ(plot->graph(1)->pen().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(progress.last(), 100);
    // The search neither keeps the sample nor switches the library page.
    EXPECT_TRUE(panel.sampleX.isEmpty());
    EXPECT_EQ(libraryPageSwitches, 0);
}

// Both failure messages must appear on a local panel and on a server without a connection, and
// stay away while a client is connected. The remaining outcome must be the same in all three
// states.
TEST_F(MixtureSearchTest, MessagesUnlessServing)
{
    struct Case
    {
        bool server, connected;
        int prompts;
    };
    const Case cases[] = {{false, false, 1}, {true, false, 1}, {true, true, 0}};
    sampleX = ramanAxis;
    sampleY = spectrumA();
    // Empty library.
    for (const Case &c : cases) {
        // The prompter belongs to the fixture and outlives each panel, so it is emptied per case
        // to count the prompts of one search.
        prompter.prompts.clear();
        remoteServer = c.server;
        remoteConnected = c.connected;
        SearchResultWidget panel(hosts(), 0);
        panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(panel.findChild<QComboBox *>("algorithmCombo")->findData(int(SearchMixture)));
        panel.search(1);
        // A fatal check, because prompts[0] is read next and needs an entry.
        ASSERT_EQ(prompter.prompts.size(), c.prompts);
        if (c.prompts) {
            // Title "failure", text "no library spectra found".
            EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("失败"));
            EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("没有找到任何标准库图谱"));
        }
        EXPECT_TRUE(panel.results.isEmpty());
    }
    // No candidate: nothing in the library resembles the sample.
    addSubstance("far", {300, 1700});
    for (const Case &c : cases) {
        prompter.prompts.clear();
        // Emptied so that the final value checked below comes from this run and not from the one
        // before.
        progress.clear();
        remoteServer = c.server;
        remoteConnected = c.connected;
        SearchResultWidget panel(hosts(), 0);
        panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(panel.findChild<QComboBox *>("algorithmCombo")->findData(int(SearchMixture)));
        // A marker text: a search without candidates must leave the label as it was.
        panel.findChild<QLabel *>("resultLabel")->setText("before");
        panel.search(1);
        ASSERT_EQ(prompter.prompts.size(), c.prompts);
        if (c.prompts) {
            // Title "error", text "no matching substance": a different message from the one for an
            // empty library.
            EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("错误"));
            EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("无匹配物质"));
        }
        EXPECT_TRUE(panel.results.isEmpty());
        EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), "before");
        // Finding no candidate still counts as a finished search, so the progress runs to the end.
        EXPECT_EQ(progress.last(), 100);
    }
}
