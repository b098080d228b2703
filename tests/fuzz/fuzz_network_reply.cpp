// A network-library reply body: refused or parsed within the limits, then read by
// every record decoder the client applies to the reply's members.
#include "FuzzSupport.h"
#include "library/NetworkReplyReader.h"

#include <QJsonArray>

// Parses the input as a JSON reply, gathers the objects under "data" into one list and passes each
// to six decoders, whose results go unchecked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    QJsonDocument document;
    QString error;
    if (!NetworkReplyReader::parseDocument(body, 1 << 20, &document, &error)) {
        FUZZ_CHECK(!error.isEmpty() && document.isNull());
        return 0;
    }
    // A top-level array becomes an empty object, so the lookups below find nothing and no entry is
    // decoded.
    const QJsonObject top = document.isObject() ? document.object() : QJsonObject();
    NetworkReplyReader::readInt(top.value("resultCode"));
    NetworkReplyReader::readText(top.value("resultMsg"));
    const QJsonValue payload = top.value("data");
    QList<QJsonObject> entries;
    if (payload.isObject())
        entries << payload.toObject();
    // toArray() is empty for anything but an array, so a single object is not added twice;
    // elements that are not objects become empty entries, which the decoders must also accept.
    for (const QJsonValue &v : payload.toArray())
        entries << v.toObject();
    for (const QJsonObject &entry : entries) {
        NetworkReplyReader::category(entry);
        NetworkReplyReader::spectrumSummary(entry);
        NetworkReplyReader::downloadedSpectrum(entry);
        NetworkReplyReader::searchRecordSummary(entry);
        NetworkReplyReader::downloadedSearchRecord(entry);
        NetworkReplyReader::cloudSearchMatch(entry);
    }
    return 0;
}
