#pragma once

#include "library/LibraryNetworkSide.h"

// A network side that answers like an unreachable server: logins and writes
// fail, lists are empty. Used where no real client is plugged in.
class NullLibraryNetworkSide : public LibraryNetworkSide
{
public:
    bool login(const QString &, const QString &, const QString &) override { return false; }
    bool uploadSpectrum(const QVariantMap &) override { return false; }
    bool updateStdData(const QVariantMap &) override { return false; }
    bool removeSpectrum(int) override { return true; }
    QList<QVariantMap> getSpectraList() override { return {}; }
    QStringList getSpectrumNames() override { return {}; }
    QList<int> getCategoryIds() override { return {}; }
    QStringList getCategoryNames() override { return {}; }
    QList<QVariantMap> queryCachedLists(const QString &) override { return {}; }
    bool registerUser(const QString &, const QString &) override { return false; }
    void refreshBrowser() override {}
};
