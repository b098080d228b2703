#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

// Reading the network library's JSON into the library's records: the value
// rules (a value of the wrong kind reads as 0, empty text or an empty array,
// never as an error) and the server-to-local key maps.
class NetworkReplyReader
{
public:
    // A number with an integral value in the int range, else 0.
    static int readInt(const QJsonValue &value);
    // A number, else 0.
    static double readDouble(const QJsonValue &value);
    // A string, else empty text.
    static QString readText(const QJsonValue &value);
    // A JSON array as host-order doubles (8 bytes each); a non-number element
    // is 0; anything but an array is an empty byte array.
    static QByteArray jsonArrayToDoubles(const QJsonValue &value);
    // As above with 32-bit integers truncated toward zero (out-of-range values
    // are clamped, NaN is 0).
    static QByteArray jsonArrayToInt32s(const QJsonValue &value);

    // Entries of the category list; the description stays under "description".
    static QVariantMap category(const QJsonObject &entry);
    // Entries of the spectra list: id, name, cateid, uuid.
    static QVariantMap spectrumSummary(const QJsonObject &entry);
    // One downloaded library spectrum.
    static QVariantMap downloadedSpectrum(const QJsonObject &data);
    // Entries of the search-record list; "corrCoef" to the nearest 0.01.
    static QVariantMap searchRecordSummary(const QJsonObject &entry);
    // One downloaded search record; "corrCoef" as text with 3 decimals.
    static QVariantMap downloadedSearchRecord(const QJsonObject &data);
    // One cloud-search match; a match named "未检出" carries no arrays.
    static QVariantMap cloudSearchMatch(const QJsonObject &entry);

    // The reply body as a JSON document, or false with the cause in error. A body
    // larger than maxBytes, nested deeper than the parser allows, or repeating a
    // key inside one object at any level is refused before Qt's parser sees it
    // (a repeated key whose value is an array or object leaks inside that parser,
    // so a hostile server could grow the client's memory with every reply).
    static bool parseDocument(const QByteArray &body, qint64 maxBytes, QJsonDocument *document, QString *error);
    // The first key repeated inside one object, found by a scan that builds nothing
    // but the key sets; false when none repeats. Deeper than 1024 levels counts as
    // found, with tooDeep set.
    static bool findRepeatedKey(const QByteArray &json, QString *key = nullptr, bool *tooDeep = nullptr);

    // Halves away from zero, to the given number of decimals.
    static double roundTo(double value, int decimals);
};
