#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The kind of a network library request: it alone decides the "cookie"
// header, the time-out and the reply decoder.
enum NetworkRequestKind {
    LoginRequest = 0,
    SpectraListRequest = 1,
    UploadSpectrumRequest = 2,
    CloudSearchRequest = 3,
    DownloadSpectrumRequest = 4,
    CategoryListRequest = 5, // also the registration
    TokenRefreshRequest = 6,
    UnusedRequest = 7,
    SearchRecordListRequest = 8,
    DownloadSearchRecordRequest = 9,
    UpdateSpectrumRequest = 10,
};

// The wire format of the network library: one POST of a sorted form under
// "/api/", answered by one JSON object.
class NetworkLibraryProtocol
{
public:
    // "http://" + address + path; an address typed with its own scheme
    // ("https://...") is used as given, so such servers are reached over TLS.
    static QString urlFor(const QString &address, const QString &path);
    // Pairs in ascending key order, each key=value&, UTF-8 percent-encoded
    // with space as "+"; an empty form gives an empty body.
    static QByteArray encodeForm(const QVariantMap &form);
    // A form value as text: floating values in the shortest text that reads
    // back equal (C locale), integers in decimal, text unchanged, unset empty.
    static QString valueText(const QVariant &value);
    // The nominal time-out of a kind in ms: 10000 for the login, 300000 otherwise.
    static int timeoutMs(int kind);
    static bool sendsCookie(int kind);

    // The cloud search form (20 keys) of a search request.
    static QVariantMap cloudSearchForm(const QVariantMap &request);
    // The upload form (50 keys) of a new library spectrum.
    static QVariantMap uploadForm(const QVariantMap &record, const QString &model, const QString &serialNumber,
                                  const QString &userName);
    // The update form (51 keys) of a downloaded library spectrum.
    static QVariantMap updateForm(const QVariantMap &record, const QString &model, const QString &serialNumber,
                                  const QString &userName);
};
