#include "ZelSimScenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QVector<double> numbers(const QJsonValue &value)
{
    QVector<double> out;
    for (const QJsonValue &v : value.toArray())
        out << v.toDouble();
    return out;
}
} // namespace

bool ZelSimScenario::parse(const QByteArray &json, QMap<int, ZelSimDeviceScript> *usb,
                           QMap<QString, ZelSimDeviceScript> *network, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull())
        return fail(error, QString("not JSON: %1").arg(parseError.errorString()));
    if (!doc.isObject() || !doc.object().value("devices").isArray())
        return fail(error, "a scenario is an object with a \"devices\" array");

    int position = 0;
    for (const QJsonValue &value : doc.object().value("devices").toArray()) {
        ++position;
        if (!value.isObject())
            return fail(error, QString("device %1 is not an object").arg(position));
        const QJsonObject o = value.toObject();
        ZelSimDeviceScript script;
        if (o.contains("channels")) {
            script.channels.clear();
            for (const QJsonValue &c : o.value("channels").toArray()) {
                const QJsonObject co = c.toObject();
                script.channels.append({ co.value("model").toString().toUtf8(),
                                         co.value("serial").toString().toLatin1() });
            }
        }
        script.pixelCount = o.value("pixelCount").toInt(script.pixelCount);
        if (script.pixelCount < 0 || script.pixelCount > (1 << 20))
            return fail(error, QString("device %1: pixelCount out of range").arg(position));
        if (o.contains("wavelengthPolynomial"))
            script.wavelengthPolynomial = numbers(o.value("wavelengthPolynomial"));
        script.dataType = uint8_t(o.value("dataType").toInt(script.dataType));
        script.frameNumberStatus = o.value("frameNumbers").toBool(false) ? 1 : 0;
        script.darkLevel = o.value("darkLevel").toDouble(script.darkLevel);
        script.darkSlope = o.value("darkSlope").toDouble(script.darkSlope);
        script.noiseSigma = o.value("noise").toDouble(script.noiseSigma);
        script.seed = uint32_t(o.value("seed").toInt(int(script.seed)));
        script.temperature = float(o.value("temperature").toDouble(script.temperature));
        script.readLatencyFactor = o.value("readLatencyFactor").toDouble(script.readLatencyFactor);
        for (const QJsonValue &p : o.value("peaks").toArray()) {
            const QJsonObject po = p.toObject();
            ZelSimDeviceScript::Peak peak;
            peak.nm = po.value("nm").toDouble();
            peak.width = po.value("width").toDouble(1.0);
            peak.countsPerMs = po.value("countsPerMs").toDouble();
            if (peak.width <= 0)
                return fail(error, QString("device %1: peak width must be positive").arg(position));
            script.peaks << peak;
        }
        const QJsonObject eeprom = o.value("eeprom").toObject();
        for (auto it = eeprom.constBegin(); it != eeprom.constEnd(); ++it) {
            bool ok = false;
            const int slot = it.key().toInt(&ok);
            if (!ok || slot < 0 || slot > 255)
                return fail(error, QString("device %1: bad EEPROM slot %2").arg(position).arg(it.key()));
            script.eeprom.insert(slot, it.value().toString().toUtf8().left(16));
        }

        if (o.contains("usb")) {
            const int index = o.value("usb").toInt(-1);
            if (index < 0 || index > 31)
                return fail(error, QString("device %1: usb index must be 0..31").arg(position));
            usb->insert(index, script);
        } else if (o.contains("ip") && o.contains("port")) {
            network->insert(QString("%1::%2").arg(o.value("ip").toString()).arg(o.value("port").toInt()), script);
        } else {
            return fail(error, QString("device %1 has neither \"usb\" nor \"ip\" and \"port\"").arg(position));
        }
    }
    return true;
}
