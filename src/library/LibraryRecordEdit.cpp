/*
 * Turns a library record into typed arrays and form texts for editing, and writes the edited
 * values back into the same map. setRecord comes first: it keeps the map that form reads and fills
 * the arrays from it. applyEdits then overwrites single keys of that map, so columns the form does
 * not know stay as they were loaded. The edited peaks come in as arguments and the peak members
 * keep their loaded values, while the spectrum texts are made from the array members.
 */
#include "library/LibraryRecordEdit.h"

#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "library/LibraryRecords.h"
#include "library/RamanShiftGrid.h"
#include "fileformats/VectorText.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

struct FieldKeys
{
    const char *chemicalName;
    const char *casNumber;
    const char *inchiKey;
    const char *remark;
};

constexpr FieldKeys localKeys{"iupacname", "casno", "inchikey", "comment"};
constexpr FieldKeys networkKeys{"iupacname", "casnumber", "inckikey", "remark"};

} // namespace

QVariantMap LibraryRecordEdit::currentRecord(DbManager &library, const QVariantMap &record)
{
    // Without an id there is nothing to look the stored row up by, so the record goes back
    // unchanged.
    if (library.mode() != 1 || !record.contains("id"))
        return record;
    const QList<QVariantMap> rows = library.query(QStringLiteral("select * from spectra where id = ?"),
                                                  QVariantList{record.value("id")});
    if (rows.size() != 1)
        return record;
    QVariantMap current = rows.first();
    const QString categoryName = record.value("catename").toString();
    // A name from the caller replaces the row's. An empty one is written just when the row has no
    // "catename", so the key exists afterwards; otherwise the row's own name stays.
    if (!categoryName.isEmpty() || !current.contains("catename"))
        current["catename"] = categoryName;
    return current;
}

QVector<double> LibraryRecordEdit::readDoubles(const QVariant &bytes, qint64 count)
{
    const QByteArray data = bytes.toByteArray();
    // Whole elements only: 5 doubles asked of 20 bytes give min(5, 20 / 8) = 2, and the last 4
    // bytes are left out. A negative count ends up as 0.
    const qint64 n = std::max<qint64>(0, std::min<qint64>(count, data.size() / qint64(sizeof(double))));
    QVector<double> values(static_cast<int>(n));
    if (n > 0)
        std::memcpy(values.data(), data.constData(), size_t(n) * sizeof(double));
    return values;
}

QVector<int> LibraryRecordEdit::readInt32s(const QVariant &bytes, qint64 count)
{
    const QByteArray data = bytes.toByteArray();
    const qint64 n = std::max<qint64>(0, std::min<qint64>(count, data.size() / qint64(sizeof(qint32))));
    QVector<int> values(static_cast<int>(n));
    for (qint64 i = 0; i < n; ++i) {
        // memcpy into a local reads the four bytes without needing them aligned for an int.
        qint32 v = 0;
        std::memcpy(&v, data.constData() + i * qint64(sizeof(qint32)), sizeof(qint32));
        values[int(i)] = int(v);
    }
    return values;
}

void LibraryRecordEdit::setRecord(const QVariantMap &record)
{
    m_record = record;
    // A missing length reads as 0 and leaves its two arrays empty, even when the record holds
    // bytes for them.
    const qint64 n = record.value("prelength").toLongLong();
    const qint64 m = record.value("orglength").toLongLong();
    preIntensity = readDoubles(record.value("preintensity"), n);
    preWavelength = readDoubles(record.value("prewavelength"), n);
    orgIntensity = readDoubles(record.value("orgintensity"), m);
    orgWavelength = readDoubles(record.value("orgwavelength"), m);
    resampledRaw = toRamanShiftGrid(orgWavelength, orgIntensity, record.value("laserlength").toDouble());

    // The record's peak count is taken from the intensity bytes, 24 of them making 3 peaks;
    // readDoubles and readInt32s then cut the other two lists to what they really hold.
    const qint64 k = record.value("peakintensity").toByteArray().size() / qint64(sizeof(double));
    qDebug() << "library record peaks:" << k;
    peakIntensities = readDoubles(record.value("peakintensity"), k);
    peakShifts = readDoubles(record.value("peakshift"), k);
    peakIndices = readInt32s(record.value("peakrshitidx"), k);
    // One table row per peak that has both a shift and an intensity.
    const int rows = std::min(peakIntensities.size(), peakShifts.size());
    // With 3 intensities and 2 shifts, 2 rows remain. The index list is cut but not padded, so it
    // may be shorter than the other two.
    peakIntensities.resize(rows);
    peakShifts.resize(rows);
    if (peakIndices.size() > rows)
        peakIndices.resize(rows);
}

LibraryRecordForm LibraryRecordEdit::form() const
{
    const FieldKeys &keys = m_library == Library::Local ? localKeys : networkKeys;
    const auto text = [this](const char *key) { return m_record.value(QLatin1String(key)).toString(); };
    LibraryRecordForm f;
    f.name = text("name");
    f.integrationTime = text("intgrtime");
    f.laserLevel = text("laserlevel");
    f.formula = text("formula");
    f.provider = text("provider");
    f.weight = text("weight");
    f.chemicalName = text(keys.chemicalName);
    // The test is for the key, not for an empty text: a present but empty name stays empty. Once
    // applyEdits has written the key, this fallback no longer applies.
    if (m_library == Library::Network && !m_record.contains(keys.chemicalName))
        f.chemicalName = text("materialname");
    f.casNumber = text(keys.casNumber);
    f.inchiKey = text(keys.inchiKey);
    f.remark = text(keys.remark);
    return f;
}

void LibraryRecordEdit::fillEmptyNumbers(LibraryRecordForm &form)
{
    // The loop runs over pointers so that the assignment reaches the form's own fields rather than
    // copies.
    for (QString *field : {&form.weight, &form.integrationTime, &form.laserLevel})
        if (field->isEmpty())
            *field = QStringLiteral("0");
}

int LibraryRecordEdit::categoryIdAt(const QList<int> &ids, int index)
{
    return index >= 0 && index < ids.size() ? ids.at(index) : -1;
}

QVariantMap LibraryRecordEdit::applyEdits(const LibraryRecordForm &form, int cateid, const QVector<double> &shifts,
                                          const QVector<double> &intensities, const QVector<int> &indices,
                                          const QDateTime &now, const QString &categoryName)
{
    const FieldKeys &keys = m_library == Library::Local ? localKeys : networkKeys;
    m_record["name"] = form.name;
    m_record["intgrtime"] = form.integrationTime;
    m_record["laserlevel"] = form.laserLevel;
    m_record["formula"] = form.formula;
    m_record["provider"] = form.provider;
    m_record["weight"] = form.weight;
    m_record[keys.chemicalName] = form.chemicalName;
    m_record[keys.casNumber] = form.casNumber;
    m_record[keys.inchiKey] = form.inchiKey;
    m_record[keys.remark] = form.remark;
    m_record["cateid"] = cateid;
    if (!categoryName.isEmpty())
        m_record["catename"] = categoryName;
    m_record["modifydate"] = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    // From here the map holds the peak arrays in the file's byte order, while setRecord expects
    // host order. The answered record is therefore one to store, not one to load again.
    m_record["peakintensity"] = DbSQLiteHelper::swapDoubleBytes(LibraryRecords::arrayBytes(intensities));
    m_record["peakshift"] = DbSQLiteHelper::swapDoubleBytes(LibraryRecords::arrayBytes(shifts));
    m_record["peakrshitidx"] = DbSQLiteHelper::swapInt32Bytes(LibraryRecords::arrayBytes(indices));

    // The text arrays sit under keys of their own beside the byte arrays, "peak_shift" next to
    // "peakshift", and are what the network forms read. "wavelength" takes the raw x values and
    // "ramanshift" the processed ones.
    m_record["wavelength"] = vectorDoubleToString(orgWavelength);
    m_record["intensity"] = vectorDoubleToString(orgIntensity);
    m_record["ramanshift"] = vectorDoubleToString(preWavelength);
    m_record["ramanspec"] = vectorDoubleToString(preIntensity);
    m_record["peak_intensity"] = vectorDoubleToString(intensities);
    m_record["peak_shift"] = vectorDoubleToString(shifts);
    m_record["peakindex"] = vectorIntToString(indices);
    return m_record;
}
