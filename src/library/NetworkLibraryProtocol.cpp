/*
 * Builds the sending side of the network library: the URL, the time-out and cookie rule of each
 * request kind, and the form body. A form function first maps the keys of a record or search
 * request to the server's, then encodeForm turns each value into text with valueText and
 * percent-encodes it. The upload and update forms start from one shared core and add their own
 * keys. A copied key that the record lacks still enters the form, as an unset value sent with
 * nothing after its "=". No state is kept between calls.
 */
#include "library/NetworkLibraryProtocol.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QUuid>

namespace {

// Plain range tests keep the locale out of the choice. A byte of a multi-byte UTF-8 character
// fails them all, whether char is signed or not, and so gets percent-encoded.
bool keepsAsIs(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

void appendEncoded(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        if (keepsAsIs(c)) {
            out.append(c);
        } else if (c == ' ') {
            out.append('+');
        } else {
            // Made unsigned before the shift, since a negative char would give a negative index
            // into hex. For "é" the bytes are C3 A9: 0xC3 >> 4 is 12, giving 'C', and 0xC3 & 0xF
            // is 3, so the text becomes "%C3%A9".
            const unsigned char byte = static_cast<unsigned char>(c);
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0xF]);
        }
    }
}

} // namespace

QString NetworkLibraryProtocol::urlFor(const QString &address, const QString &path)
{
    const QString trimmed = address.trimmed();
    // The scheme is matched in any letter case. Nothing is put between address and path, so the
    // slash has to come with one of them.
    if (trimmed.startsWith("https://", Qt::CaseInsensitive) || trimmed.startsWith("http://", Qt::CaseInsensitive))
        return trimmed + path;
    return "http://" + trimmed + path;
}

QString NetworkLibraryProtocol::valueText(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    switch (int(value.type())) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // The float is widened first, so 0.1f goes out as 0.10000000149011612, the shortest text of
    // the double it became.
    case QMetaType::Float:
        return QString::number(double(value.toFloat()), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

QByteArray NetworkLibraryProtocol::encodeForm(const QVariantMap &form)
{
    // QVariantMap keeps its keys in ascending order of their UTF-16 code units.
    QByteArray body;
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        appendEncoded(body, it.key());
        body.append('=');
        appendEncoded(body, valueText(it.value()));
        // The last pair gets its "&" too: a = 1 and b = "x y" give "a=1&b=x+y&".
        body.append('&');
    }
    return body;
}

int NetworkLibraryProtocol::timeoutMs(int kind)
{
    // A number outside the enum also gets the long time-out, 300000 ms or five minutes.
    return kind == LoginRequest ? 10000 : 300000;
}

bool NetworkLibraryProtocol::sendsCookie(int kind)
{
    return kind != LoginRequest && kind != UnusedRequest;
}

QVariantMap NetworkLibraryProtocol::cloudSearchForm(const QVariantMap &s)
{
    QVariantMap form;
    form["average"] = s.value("average");
    form["comment"] = s.value("comment");
    form["hqilevel"] = s.value("hqilevel");
    form["incident_wavelength"] = s.value("laserlength");
    form["integrationtime"] = s.value("intgrtime");
    form["intensity"] = s.value("intensity");
    form["laserpower"] = s.value("laserlevel");
    // A single space rather than an empty text, so the key goes out with a value, as
    // "materialbatch=+".
    form["materialbatch"] = " ";
    form["materialcode"] = " ";
    form["materialname"] = " ";
    form["model"] = s.value("model");
    form["offline"] = 0;
    form["pixelnumber"] = s.value("orglength");
    form["ramanlength"] = s.value("prelength");
    form["ramanshift"] = s.value("ramanshift");
    form["ramanspec"] = s.value("ramanspec");
    form["serialnumber"] = s.value("serialnumber");
    // Read from the clock as the form is built, so building it again for the same request can give
    // another value.
    form["slotid"] = quint64(QDateTime::currentSecsSinceEpoch());
    // Joined without a separator: model "A1" and serial number "23" give "A123".
    form["uuid"] = s.value("model").toString() + s.value("serialnumber").toString();
    form["wavelength"] = s.value("wavelength");
    return form;
}

namespace {

// The keys the upload and the update forms fill alike.
QVariantMap spectrumFormCore(const QVariantMap &r, const QString &model, const QString &serialNumber,
                             const QString &userName)
{
    // These keys have the same name on both sides. The spectrum arrays among them are the texts
    // written by LibraryRecordEdit::applyEdits, not the record's byte arrays.
    static const QStringList same = {"average",   "cateid",    "catename",  "comment",   "createdate",
                                     "formula",   "hsnumber",  "intensity", "iupacname", "modifydate",
                                     "molecular", "name",      "peakindex", "peaklength", "ramanshift",
                                     "ramanspec", "reserve1",  "wavelength", "weight"};
    QVariantMap form;
    for (const QString &key : same)
        form[key] = r.value(key);
    form["incident_wavelength"] = r.value("laserlength");
    form["integrationtime"] = r.value("intgrtime");
    form["laserpower"] = r.value("laserlevel");
    form["model"] = model;
    // The record's own "peakintensity" and "peakshift" are byte arrays, so the server's keys of
    // those names are filled from the text versions.
    form["peakintensity"] = r.value("peak_intensity");
    form["peakshift"] = r.value("peak_shift");
    form["pixelnumber"] = r.value("orglength");
    // Fixed in both forms; a purity held by the record is not sent.
    form["purity"] = 1;
    form["ramanlength"] = r.value("prelength");
    form["serialnumber"] = serialNumber;
    form["username"] = userName;
    return form;
}

} // namespace

QVariantMap NetworkLibraryProtocol::uploadForm(const QVariantMap &r, const QString &model,
                                               const QString &serialNumber, const QString &userName)
{
    QVariantMap form = spectrumFormCore(r, model, serialNumber, userName);
    for (const char *key : {"batch", "catenumber", "gpsinfo", "images", "materialbatch", "property", "purpose",
                            "remark", "reserve2", "reserve3", "storage", "toxicology"})
        form[key] = " ";
    // The local number goes out under two names. The local "inchikey" is sent under the server's
    // spelling below.
    form["casno"] = r.value("casno");
    form["casnumber"] = r.value("casno");
    form["inckikey"] = r.value("inchikey");
    form["materialcode"] = r.value("createdate").toString();
    form["materialname"] = r.value("name");
    form["provider"] = r.value("provider");
    form["userid"] = "1";
    // Made anew on each call, so building the form twice for one record gives two ids. updateForm
    // instead passes on the id and uuid the record came with.
    form["uuid"] = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return form;
}

QVariantMap NetworkLibraryProtocol::updateForm(const QVariantMap &r, const QString &model,
                                               const QString &serialNumber, const QString &userName)
{
    QVariantMap form = spectrumFormCore(r, model, serialNumber, userName);
    // A downloaded record carries the server's own names for the rest.
    for (const char *key : {"batch",        "casenumber",   "casnumber", "catenumber", "gpsinfo",  "id",
                            "images",       "inckikey",     "materialbatch", "materialcode", "materialname",
                            "minPack",      "property",     "purpose",   "remark",     "reserve2", "reserve3",
                            "storage",      "toxicology",   "userid",    "uuid"})
        form[key] = r.value(key);
    return form;
}
