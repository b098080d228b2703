#pragma once

#include <QList>
#include <QVariantMap>

// The search-results panel as the cloud search drives it; called on the GUI thread only.
class CloudSearchView
{
public:
    virtual ~CloudSearchView() = default;
    // Ticks or unticks the "自动检测" box.
    virtual void setAutoDetect(bool on) = 0;
    // Selects the first search algorithm ("HQI相似度").
    virtual void selectFirstAlgorithm() = 0;
    // Shows result records (name, fcorr, purity), best first; an empty list shows none.
    virtual void showSearchResults(const QList<QVariantMap> &results) = 0;
};
