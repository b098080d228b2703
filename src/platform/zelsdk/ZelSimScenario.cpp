/*
 * Turns a JSON scenario into device scripts, stored by usb index or by a joined ip and port key.
 * Each device entry starts from the script's defaults, is overridden by the keys present and is
 * checked before it is stored. Once all devices are in, the top-level lists of area sensors,
 * trigger waits and flash lamps are applied to the stored USB scripts, so they can refer only to
 * devices that exist. The first error ends the parse with a reason naming the device or key.
 */
#include "platform/zelsdk/ZelSimScenario.h"

#include <QStringList>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Returning false lets a caller report and leave in one statement; a null error pointer just drops
// the reason.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// A value that is not an array gives an empty list, and an entry that is not a number becomes 0.
QVector<double> numbers(const QJsonValue &value)
{
    QVector<double> out;
    for (const QJsonValue &v : value.toArray())
        out << v.toDouble();
    return out;
}

// The excitation an EEPROM laser slot names ("V:1.0,L:785.0"), read the way the
// program reads it; 0 when the slot names none in 100..2000 nm.
double eepromLaserNm(const QByteArray &slot)
{
    double nm = 0;
    // The last "L:" item decides: "V:1.0,L:785.0" gives 785, while "L:785,L:50" gives 0 because
    // the later value is out of range and resets the result.
    for (const QString &item : QString::fromUtf8(slot).split(',')) {
        QString text = item.trimmed().toUpper();
        if (!text.startsWith("L:"))
            continue;
        const double v = text.mid(2).toDouble();
        nm = (v > 100.0 && v < 2000.0) ? v : 0.0;
    }
    return nm;
}

// The slot that carries the laser wavelength of a spectrometer.
constexpr int LaserSlot = 16;

// Raman lines of a device: an array of {"shift", "width", "countsPerMs"} objects, or one
// such object when `single` allows it. Answers an empty reason when they are sound.
QString ramanLines(const QJsonValue &value, const QString &key, bool single,
                   QVector<ZelSimDeviceScript::RamanLine> *out)
{
    // Both accepted shapes become one array, so the checks below serve a single object and a list
    // alike. Lines are appended as they pass, so after an error the output may already hold the
    // earlier ones.
    QJsonArray items;
    if (value.isArray())
        items = value.toArray();
    else if (single && value.isObject())
        items.append(value);
    else
        return QString("\"%1\" must be %2").arg(key, single ? "an object or an array of objects" : "an array of objects");
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            return QString("\"%1\" entries must be objects").arg(key);
        const QJsonObject o = item.toObject();
        const QJsonValue shift = o.value("shift");
        const QJsonValue width = o.value("width");
        const QJsonValue counts = o.value("countsPerMs");
        // A missing shift is undefined and fails here too; width and countsPerMs may be left out
        // and then become 1 and 0.
        if (!shift.isDouble())
            return QString("a \"%1\" entry needs a numeric \"shift\" (cm-1)").arg(key);
        if ((!width.isUndefined() && !width.isDouble()) || (!counts.isUndefined() && !counts.isDouble()))
            return QString("\"%1\": \"width\" and \"countsPerMs\" must be numbers").arg(key);
        ZelSimDeviceScript::RamanLine line;
        line.shift = shift.toDouble();
        line.width = width.toDouble(1.0);
        line.countsPerMs = counts.toDouble();
        // The width divides in the Gaussian, so zero must not get through; the negated test would
        // also refuse NaN.
        if (!(line.width > 0))
            return QString("\"%1\" width must be positive").arg(key);
        out->append(line);
    }
    return QString();
}
// Lines of a lamp: {"nm", "width" (default 1), "countsPerMs"} each; false on a width not positive.
bool readPeaks(const QJsonValue &list, QVector<ZelSimDeviceScript::Peak> *out)
{
    // A missing or non-array list reads as empty and succeeds, which makes the key optional. An
    // entry that is not an object becomes a peak of width 1 with no counts.
    for (const QJsonValue &p : list.toArray()) {
        const QJsonObject po = p.toObject();
        ZelSimDeviceScript::Peak peak;
        peak.nm = po.value("nm").toDouble();
        peak.width = po.value("width").toDouble(1.0);
        peak.countsPerMs = po.value("countsPerMs").toDouble();
        if (!(peak.width > 0))
            return false;
        out->append(peak);
    }
    return true;
}
} // namespace

// The usb and network maps must not be null and are not cleared here. Devices are stored as they
// are read, so after a false return the maps may hold the devices that came before the error.
bool ZelSimScenario::parse(const QByteArray &json, QMap<int, ZelSimDeviceScript> *usb,
                           QMap<QString, ZelSimDeviceScript> *network, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull())
        return fail(error, QString("not JSON: %1").arg(parseError.errorString()));
    if (!doc.isObject() || !doc.object().value("devices").isArray())
        return fail(error, "a scenario is an object with a \"devices\" array");

    // Counts from 1, for the error messages only.
    int position = 0;
    for (const QJsonValue &value : doc.object().value("devices").toArray()) {
        ++position;
        if (!value.isObject())
            return fail(error, QString("device %1 is not an object").arg(position));
        const QJsonObject o = value.toObject();
        ZelSimDeviceScript script;
        // A "channels" key replaces the default channel altogether, so an empty array leaves a
        // device with no channels.
        if (o.contains("channels")) {
            script.channels.clear();
            for (const QJsonValue &c : o.value("channels").toArray()) {
                const QJsonObject co = c.toObject();
                script.channels.append({ co.value("model").toString().toUtf8(),
                                         co.value("serial").toString().toLatin1() });
            }
        }
        // The default passed to each conversion is the script's own value, so a missing key or one
        // of the wrong type keeps it.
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
        script.responseScale = o.value("responseScale").toDouble(script.responseScale);
        script.shutterOutput = o.value("shutter").toString(script.shutterOutput);
        // Empty means no shutter and is allowed; another name has to match one of the four outputs
        // exactly.
        if (!script.shutterOutput.isEmpty()
            && !QStringList{"GPIO/1", "GPIO/2", "PWMShutter/1", "PWMShutter/2"}.contains(script.shutterOutput))
            return fail(error, QString("device %1: shutter must be GPIO/1, GPIO/2, PWMShutter/1 or PWMShutter/2").arg(position));
        if (o.contains("absorber")) {
            const QJsonObject absorber = o.value("absorber").toObject();
            const QJsonValue t = absorber.value("transmittance");
            script.absorberOutput = absorber.value("output").toString();
            // Unlike the shutter, an empty output is refused: once "absorber" is given it must
            // name its output. A value that is not an object ends here as well, since it reads as
            // an object without keys.
            if (!QStringList{"GPIO/1", "GPIO/2", "PWMShutter/1", "PWMShutter/2"}.contains(script.absorberOutput))
                return fail(error, QString("device %1: absorber output must be GPIO/1, GPIO/2, PWMShutter/1 or PWMShutter/2").arg(position));
            // Relies on the shutter having been read above.
            if (script.absorberOutput == script.shutterOutput)
                return fail(error, QString("device %1: the absorber needs an output of its own, not the shutter's").arg(position));
            // 1 is allowed and dims nothing; 0 is refused.
            if (!t.isDouble() || !(t.toDouble() > 0.0 && t.toDouble() <= 1.0))
                return fail(error, QString("device %1: absorber transmittance must be a number in (0, 1]").arg(position));
            script.absorberTransmittance = t.toDouble();
        }
        if (script.responseScale < 0)
            return fail(error, QString("device %1: responseScale must not be negative").arg(position));
        if (!readPeaks(o.value("peaks"), &script.peaks))
            return fail(error, QString("device %1: peak width must be positive").arg(position));
        const QJsonObject eeprom = o.value("eeprom").toObject();
        for (auto it = eeprom.constBegin(); it != eeprom.constEnd(); ++it) {
            bool ok = false;
            const int slot = it.key().toInt(&ok);
            if (!ok || slot < 0 || slot > 255)
                return fail(error, QString("device %1: bad EEPROM slot %2").arg(position).arg(it.key()));
            // The cut to 16 follows the conversion to UTF-8, so it counts bytes, not characters.
            script.eeprom.insert(slot, it.value().toString().toUtf8().left(16));
        }
        // The laser scene: lines placed by the excitation the device states, "laserNm" or
        // else the laser slot of its EEPROM.
        if (o.contains("laserNm")) {
            const QJsonValue nm = o.value("laserNm");
            if (!nm.isDouble() || !(nm.toDouble() > 100.0 && nm.toDouble() < 2000.0))
                return fail(error, QString("device %1: laserNm must be a wavelength between 100 and 2000 nm").arg(position));
            script.laserNm = nm.toDouble();
        } else {
            // Needs the EEPROM slots filled above; an absent slot gives an empty array and so 0,
            // meaning no excitation.
            script.laserNm = eepromLaserNm(script.eeprom.value(LaserSlot));
        }
        // An absent key answers an empty reason, which counts as success.
        const auto readLines = [&](const QString &key, bool single, QVector<ZelSimDeviceScript::RamanLine> *lines) {
            return o.contains(key) ? ramanLines(o.value(key), key, single, lines) : QString();
        };
        // Both lists are read before the loop looks at the first reason; if both fail, the one for
        // "ramanPeaks" is reported.
        for (const QString &why : { readLines("ramanPeaks", false, &script.ramanLines),
                                    readLines("fluorescence", true, &script.fluorescence) })
            if (!why.isEmpty())
                return fail(error, QString("device %1: %2").arg(position).arg(why));
        if (!script.ramanLines.isEmpty() || !script.fluorescence.isEmpty()) {
            if (script.laserNm <= 0)
                return fail(error, QString("device %1: Raman lines need \"laserNm\" or an EEPROM slot %2 \"L:\" wavelength")
                                       .arg(position).arg(LaserSlot));
            // A line lies at 1e7 / (1e7/laserNm - shift), so the shift must stay below
            // 1e7/laserNm. At 785 nm that limit is about 12739 cm⁻¹: a shift of 1001 lands near
            // 852 nm, while one at the limit would divide by zero.
            for (const QVector<ZelSimDeviceScript::RamanLine> *lines : { &script.ramanLines, &script.fluorescence })
                for (const ZelSimDeviceScript::RamanLine &line : *lines)
                    if (line.shift >= 1e7 / script.laserNm)
                        return fail(error, QString("device %1: Raman shift %2 cm-1 lies beyond the %3 nm excitation")
                                               .arg(position).arg(line.shift).arg(script.laserNm));
        }

        // When an entry has both kinds of address, "usb" wins and "ip" and "port" are ignored.
        if (o.contains("usb")) {
            const int index = o.value("usb").toInt(-1);
            if (index < 0 || index > 31)
                return fail(error, QString("device %1: usb index must be 0..31").arg(position));
            // A later entry with the same index replaces the earlier one; the network map does the
            // same for an equal key.
            usb->insert(index, script);
        } else if (o.contains("ip") && o.contains("port")) {
            network->insert(QString("%1::%2").arg(o.value("ip").toString()).arg(o.value("port").toInt()), script);
        } else {
            return fail(error, QString("device %1 has neither \"usb\" nor \"ip\" and \"port\"").arg(position));
        }
    }
    // Kinds of USB device named apart from their entries, each a list of usb indexes: the area
    // sensors, and the devices whose reads in a triggered mode wait for a trigger.
    const struct
    {
        const char *key;
        // A pointer to member lets the one loop below set either flag.
        bool ZelSimDeviceScript::*flag;
    } marked[] = {{"areaSensors", &ZelSimDeviceScript::areaSensor}, {"triggerWaits", &ZelSimDeviceScript::waitsForTrigger}};
    for (const auto &kind : marked) {
        const QJsonValue list = doc.object().value(QLatin1String(kind.key));
        if (!list.isUndefined() && !list.isArray())
            return fail(error, QString("\"%1\" is a list of usb indexes").arg(kind.key));
        for (const QJsonValue &index : list.toArray()) {
            // The contains check comes first because operator[] on the map would otherwise create
            // a default device for an unknown index.
            if (!index.isDouble() || !usb->contains(index.toInt()))
                return fail(error, QString("an entry of \"%1\" names no usb device of the scenario").arg(kind.key));
            (*usb)[index.toInt()].*kind.flag = true;
        }
    }
    // Flash lamps in front of USB devices, fired by the device's trigger, named apart from the
    // devices' entries: [{"usb": index, "peaks": [...]}].
    const QJsonValue lamps = doc.object().value("flashLamps");
    if (!lamps.isUndefined() && !lamps.isArray())
        return fail(error, "\"flashLamps\" is a list of {\"usb\", \"peaks\"}");
    for (const QJsonValue &lamp : lamps.toArray()) {
        const QJsonObject o = lamp.toObject();
        // A missing or non-numeric index becomes -1, which the device loop above never stores.
        const int index = o.value("usb").toInt(-1);
        if (!usb->contains(index))
            return fail(error, "a \"flashLamps\" entry names no usb device of the scenario");
        // Peaks are appended, so two lamps naming the same device add up in its frames.
        if (!readPeaks(o.value("peaks"), &(*usb)[index].flashPeaks))
            return fail(error, "a \"flashLamps\" peak width must be positive");
    }
    return true;
}
