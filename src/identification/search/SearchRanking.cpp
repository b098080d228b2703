/*
 * Sorts a list of positions by the values they point to, leaving the values untouched: 3, 1, 2
 * gives 1, 2, 0 ascending and 0, 2, 1 descending.
 */
#include "identification/search/SearchRanking.h"

#include <algorithm>
#include <numeric>

QVector<int> argsortIndices(const QVector<double> &values, bool descending)
{
    QVector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&values](int a, int b) { return values[a] > values[b]; });
    else
        std::stable_sort(order.begin(), order.end(), [&values](int a, int b) { return values[a] < values[b]; });
    return order;
}
