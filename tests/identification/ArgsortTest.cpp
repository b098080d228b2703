/*
 * Checks that argsortIndices returns the positions of the input in value order and not the sorted
 * values: {3, 1, 2} ascending gives {1, 2, 0}, because the smallest value sits at position 1.
 */
#include "identification/search/SearchRanking.h"

#include <gtest/gtest.h>

TEST(ArgsortIndicesTest, OrdersPositionsByValue)
{
    struct Case
    {
        QVector<double> values;
        bool descending;
        QVector<int> expected;
    };
    const Case cases[] = {
        {{}, false, {}},
        {{}, true, {}},
        {{3, 1, 2}, false, {1, 2, 0}},
        {{3, 1, 2}, true, {0, 2, 1}},
        // Equal values keep their input order, in both directions.
        {{5, 1, 5, 1, 5}, false, {1, 3, 0, 2, 4}},
        {{5, 1, 5, 1, 5}, true, {0, 2, 4, 1, 3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(argsortIndices(c.values, c.descending), c.expected);
}
