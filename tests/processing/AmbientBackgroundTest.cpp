/*
 * Runs the ambient background subtraction over a table of length combinations: it works point by
 * point in place and answers true only for equal, non-empty lengths, otherwise leaving the
 * spectrum as it was.
 */
#include "processing/AmbientBackground.h"

#include <gtest/gtest.h>

#include <QList>

TEST(AmbientBackground, SubtractsOnlyABackgroundOfTheSameLength)
{
    struct Case
    {
        const char *what;
        QVector<double> spectrum;
        QVector<double> background;
        bool applied;
        QVector<double> result;
    };
    // Negative background values raise the result, 20 - (-2) = 22, and differences are not
    // clipped.
    const QList<Case> cases{
        {"same length", {10, 20, 30.5}, {1, -2, 0.5}, true, {9, 22, 30}},
        {"the same scene measured again is zero", {3, 4}, {3, 4}, true, {0, 0}},
        {"empty background", {1, 2}, {}, false, {1, 2}},
        {"shorter background", {1, 2, 3}, {1, 1}, false, {1, 2, 3}},
        {"longer background", {1}, {1, 1}, false, {1}},
        {"both empty", {}, {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QVector<double> spectrum = c.spectrum;
        EXPECT_EQ(subtractAmbientBackground(spectrum, c.background), c.applied);
        EXPECT_EQ(spectrum, c.result);
    }
}
