#include "NetworkLibraryProtocol.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QUuid>

namespace {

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
        body.append('&');
    }
    return body;
}

int NetworkLibraryProtocol::timeoutMs(int kind)
{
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
    form["slotid"] = quint64(QDateTime::currentSecsSinceEpoch());
    form["uuid"] = s.value("model").toString() + s.value("serialnumber").toString();
    form["wavelength"] = s.value("wavelength");
    return form;
}

QVariantMap NetworkLibraryProtocol::uploadForm(const QVariantMap &r, const QString &model,
                                               const QString &serialNumber, const QString &userName)
{
    const QString blank = " ";
    QVariantMap form;
    form["average"] = r.value("average");
    form["batch"] = blank;
    form["casno"] = r.value("casno");
    form["casnumber"] = r.value("casno");
    form["cateid"] = r.value("cateid");
    form["catename"] = r.value("catename");
    form["catenumber"] = blank;
    form["comment"] = r.value("comment");
    form["createdate"] = r.value("createdate");
    form["formula"] = r.value("formula");
    form["gpsinfo"] = blank;
    form["hsnumber"] = r.value("hsnumber");
    form["images"] = blank;
    form["incident_wavelength"] = r.value("laserlength");
    form["inckikey"] = r.value("inchikey");
    form["integrationtime"] = r.value("intgrtime");
    form["intensity"] = r.value("intensity");
    form["iupacname"] = r.value("iupacname");
    form["laserpower"] = r.value("laserlevel");
    form["materialbatch"] = blank;
    form["materialcode"] = r.value("createdate").toString();
    form["materialname"] = r.value("name");
    form["model"] = model;
    form["modifydate"] = r.value("modifydate");
    form["molecular"] = r.value("molecular");
    form["name"] = r.value("name");
    form["peakindex"] = r.value("peakindex");
    form["peakintensity"] = r.value("peak_intensity");
    form["peaklength"] = r.value("peaklength");
    form["peakshift"] = r.value("peak_shift");
    form["pixelnumber"] = r.value("orglength");
    form["property"] = blank;
    form["provider"] = r.value("provider");
    form["purity"] = 1;
    form["purpose"] = blank;
    form["ramanlength"] = r.value("prelength");
    form["ramanshift"] = r.value("ramanshift");
    form["ramanspec"] = r.value("ramanspec");
    form["remark"] = blank;
    form["reserve1"] = r.value("reserve1");
    form["reserve2"] = blank;
    form["reserve3"] = blank;
    form["serialnumber"] = serialNumber;
    form["storage"] = blank;
    form["toxicology"] = blank;
    form["userid"] = "1";
    form["username"] = userName;
    form["uuid"] = QUuid::createUuid().toString(QUuid::WithoutBraces);
    form["wavelength"] = r.value("wavelength");
    form["weight"] = r.value("weight");
    return form;
}

QVariantMap NetworkLibraryProtocol::updateForm(const QVariantMap &r, const QString &model,
                                               const QString &serialNumber, const QString &userName)
{
    QVariantMap form;
    // Keys the record carries under the same name.
    static const QStringList same = {"average",    "batch",      "casenumber",   "casnumber",   "cateid",
                                     "catename",   "catenumber", "comment",      "createdate",  "formula",
                                     "gpsinfo",    "hsnumber",   "id",           "images",      "inckikey",
                                     "intensity",  "iupacname",  "materialbatch", "materialcode", "materialname",
                                     "minPack",    "modifydate", "molecular",    "name",        "peakindex",
                                     "peaklength", "property",   "purpose",      "ramanshift",  "ramanspec",
                                     "remark",     "reserve1",   "reserve2",     "reserve3",    "storage",
                                     "toxicology", "userid",     "uuid",         "wavelength",  "weight"};
    for (const QString &key : same)
        form[key] = r.value(key);
    form["incident_wavelength"] = r.value("laserlength");
    form["integrationtime"] = r.value("intgrtime");
    form["laserpower"] = r.value("laserlevel");
    form["model"] = model;
    form["peakintensity"] = r.value("peak_intensity");
    form["peakshift"] = r.value("peak_shift");
    form["pixelnumber"] = r.value("orglength");
    form["purity"] = 1;
    form["ramanlength"] = r.value("prelength");
    form["serialnumber"] = serialNumber;
    form["username"] = userName;
    return form;
}
