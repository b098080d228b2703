#include "NetworkReplyReader.h"

#include <QJsonArray>

#include <cmath>
#include <cstring>
#include <limits>

int NetworkReplyReader::readInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < double(std::numeric_limits<int>::min()) ||
        d > double(std::numeric_limits<int>::max()))
        return 0;
    return int(d);
}

double NetworkReplyReader::readDouble(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : 0.0;
}

QString NetworkReplyReader::readText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

QByteArray NetworkReplyReader::jsonArrayToDoubles(const QJsonValue &value)
{
    if (!value.isArray())
        return QByteArray();
    const QJsonArray array = value.toArray();
    QByteArray bytes(array.size() * int(sizeof(double)), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QJsonValue &element : array) {
        const double d = readDouble(element);
        std::memcpy(out, &d, sizeof d);
        out += sizeof d;
    }
    return bytes;
}

QByteArray NetworkReplyReader::jsonArrayToInt32s(const QJsonValue &value)
{
    if (!value.isArray())
        return QByteArray();
    const QJsonArray array = value.toArray();
    QByteArray bytes(array.size() * int(sizeof(qint32)), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QJsonValue &element : array) {
        const double d = std::trunc(readDouble(element));
        qint32 i = 0;
        if (std::isnan(d))
            i = 0;
        else if (d <= double(std::numeric_limits<qint32>::min()))
            i = std::numeric_limits<qint32>::min();
        else if (d >= double(std::numeric_limits<qint32>::max()))
            i = std::numeric_limits<qint32>::max();
        else
            i = qint32(d);
        std::memcpy(out, &i, sizeof i);
        out += sizeof i;
    }
    return bytes;
}

double NetworkReplyReader::roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

QVariantMap NetworkReplyReader::category(const QJsonObject &e)
{
    QVariantMap r;
    r["name"] = readText(e.value("name"));
    r["id"] = readInt(e.value("id"));
    r["description"] = readText(e.value("description"));
    r["createdate"] = readText(e.value("createDate"));
    r["modifydate"] = readText(e.value("modifyDate"));
    r["symbol"] = readText(e.value("symbol"));
    return r;
}

QVariantMap NetworkReplyReader::spectrumSummary(const QJsonObject &e)
{
    QVariantMap r;
    r["id"] = readInt(e.value("id"));
    r["name"] = readText(e.value("name"));
    r["cateid"] = readInt(e.value("cateid"));
    r["uuid"] = readText(e.value("uuid"));
    return r;
}

QVariantMap NetworkReplyReader::downloadedSpectrum(const QJsonObject &d)
{
    enum Kind { Int, Double, Text, Doubles, Int32s };
    struct Field
    {
        const char *local;
        const char *server;
        Kind kind;
    };
    static const Field fields[] = {
        {"uuid", "uuid", Text},
        {"createdate", "createdate", Text},
        {"laserlength", "incident_wavelength", Int},
        {"devicename", "model", Text},
        {"serrialnumber", "serialnumber", Text},
        {"name", "name", Text},
        {"laserlevel", "laserpower", Int},
        {"intgrtime", "integrationtime", Int},
        {"orglength", "pixelnumber", Int},
        {"prelength", "ramanlength", Int},
        {"catename", "catename", Text},
        {"cateid", "cateid", Int},
        {"purity", "purity", Int},
        {"weight", "weight", Double},
        {"hsnumber", "hsnumber", Text},
        {"catenumber", "catenumber", Text},
        {"formula", "formula", Text},
        {"modifydate", "modifydate", Text},
        {"storage", "storage", Text},
        {"remark", "remark", Text},
        {"username", "username", Text},
        {"toxicology", "toxicology", Text},
        {"prorerty", "prorerty", Text},
        {"purpose", "purpose", Text},
        {"gpsinfo", "gpsinfo", Text},
        {"id", "id", Int},
        {"average", "average", Int},
        {"materialbatch", "materialbatch", Text},
        {"materialname", "materialname", Text},
        {"materialcode", "materialcode", Text},
        {"batch", "batch", Text},
        {"molecular", "molecular", Text},
        {"casenumber", "casenumber", Text},
        {"casnumber", "casnumber", Text},
        {"inckikey", "inckikey", Text},
        {"property", "property", Text},
        {"reserve1", "reserve1", Text},
        {"reserve2", "reserve2", Text},
        {"reserve3", "reserve3", Text},
        {"comment", "comment", Text},
        {"minPack", "minPack", Text},
        {"orgwavelength", "wavelength", Doubles},
        {"orgintensity", "intensity", Doubles},
        {"prewavelength", "ramanshift", Doubles},
        {"preintensity", "ramanspec", Doubles},
        {"peakshift", "peakshift", Doubles},
        {"peakrshitidx", "peakindex", Int32s},
        {"peakintensity", "peakintensity", Doubles},
    };
    QVariantMap r;
    for (const Field &f : fields) {
        const QJsonValue v = d.value(QLatin1String(f.server));
        switch (f.kind) {
        case Int: r[f.local] = readInt(v); break;
        case Double: r[f.local] = readDouble(v); break;
        case Text: r[f.local] = readText(v); break;
        case Doubles: r[f.local] = jsonArrayToDoubles(v); break;
        case Int32s: r[f.local] = jsonArrayToInt32s(v); break;
        }
    }
    return r;
}

QVariantMap NetworkReplyReader::searchRecordSummary(const QJsonObject &e)
{
    QVariantMap r;
    r["id"] = readInt(e.value("id"));
    r["name"] = readText(e.value("name"));
    r["result"] = readText(e.value("result"));
    r["corrCoef"] = roundTo(readDouble(e.value("corrCoef")), 2);
    r["createdate"] = readText(e.value("createDate"));
    return r;
}

QVariantMap NetworkReplyReader::downloadedSearchRecord(const QJsonObject &d)
{
    QVariantMap r;
    r["id"] = readInt(d.value("id"));
    r["name"] = readText(d.value("name"));
    r["result"] = readText(d.value("result"));
    r["createdate"] = readText(d.value("createdate"));
    r["corrCoef"] = QString::number(roundTo(readDouble(d.value("corrCoef")), 3), 'f', 3);
    r["hqiLevel"] = readInt(d.value("requiredHqiLevel"));
    r["laserlength"] = readInt(d.value("incident_wavelength"));
    r["username"] = readText(d.value("username"));
    r["intgrtime"] = readInt(d.value("integrationtime"));
    r["orglength"] = readInt(d.value("pixelnumber"));
    r["prelength"] = readInt(d.value("ramanlength"));
    r["devicename"] = readText(d.value("model"));
    r["serrialnumber"] = readText(d.value("serialnumber"));
    r["modifydate"] = readText(d.value("modifydate"));
    r["laserlevel"] = readInt(d.value("laserpower"));
    r["orgwavelength"] = jsonArrayToDoubles(d.value("wavelength"));
    r["orgintensity"] = jsonArrayToDoubles(d.value("intensity"));
    r["prewavelength"] = jsonArrayToDoubles(d.value("ramanshift"));
    r["preintensity"] = jsonArrayToDoubles(d.value("ramanspec"));
    return r;
}

QVariantMap NetworkReplyReader::cloudSearchMatch(const QJsonObject &e)
{
    QVariantMap r;
    r["name"] = readText(e.value("name"));
    r["fcorr"] = readDouble(e.value("corrcoef"));
    if (r["name"].toString().contains(QString::fromUtf8("未检出")))
        return r;
    r["orgwavelength"] = jsonArrayToDoubles(e.value("wavelength"));
    r["orgintensity"] = jsonArrayToDoubles(e.value("intensity"));
    r["prewavelength"] = jsonArrayToDoubles(e.value("ramanshift"));
    r["preintensity"] = jsonArrayToDoubles(e.value("ramanspec"));
    r["peakshift"] = jsonArrayToDoubles(e.value("peakshift"));
    r["peakrshitidx"] = jsonArrayToDoubles(e.value("peakindex"));
    r["peakintensity"] = jsonArrayToDoubles(e.value("peakintensity"));
    return r;
}
