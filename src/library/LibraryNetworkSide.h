#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// What a library facade asks of its network side (the client of the network
// library server). Operations the server does not offer are answered by the
// facade itself and never reach this interface.
class LibraryNetworkSide
{
public:
    virtual ~LibraryNetworkSide() = default;

    virtual bool login(const QString &server, const QString &user, const QString &password) = 0;
    // Why the last login was refused, in the words the operator is shown; empty
    // after a successful login or when the side gives no reason.
    virtual QString loginRefusal() const { return QString(); }
    virtual bool uploadSpectrum(const QVariantMap &record) = 0;
    virtual bool updateStdData(const QVariantMap &record) = 0;
    // Drops the spectrum from the cached list only.
    virtual bool removeSpectrum(int id) = 0;
    // Requests the spectra list anew and returns it.
    virtual QList<QVariantMap> getSpectraList() = 0;
    virtual QStringList getSpectrumNames() = 0;
    virtual QList<int> getCategoryIds() = 0;
    virtual QStringList getCategoryNames() = 0;
    virtual QList<QVariantMap> queryCachedLists(const QString &text) = 0;
    virtual bool registerUser(const QString &user, const QString &password) = 0;
    // Hands the cached spectra list to the library browser.
    virtual void refreshBrowser() = 0;
};
