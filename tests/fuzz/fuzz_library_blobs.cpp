// The array blobs of a library record (stored big-endian in the spectra table or
// sent by a library file): turned to host order as a row is read, then read as
// the searches read them, with counts the record's length fields may claim; and
// a feature blob of the mixture database.
#include "library/DbSQLiteHelper.h"
#include "FuzzSupport.h"
#include "identification/search/LibraryArrays.h"
#include "library/LibraryRecords.h"
#include "identification/service/PyMixtureDBHelper.h"

#include <QVariantMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    const QStringList &keys = LibraryRecords::arrayKeys();
    // The first seven bytes cut the rest into the seven blobs; the eighth is a claimed count.
    const int claimed = int(data[7]) * 3 - 20;
    QVariantMap row;
    size_t at = 8;
    for (int k = 0; k < keys.size(); ++k) {
        const size_t n = std::min<size_t>(size - at, data[k]);
        if (data[k] == 0xFF)
            row.insert(keys[k], QVariant()); // a NULL column
        else
            row.insert(keys[k], QByteArray(reinterpret_cast<const char *>(data + at), int(n)));
        at += n;
    }
    DbSQLiteHelper::convertRecordBlobs(row);
    for (const QString &key : keys) {
        const QVariant value = row.value(key);
        const QByteArray bytes = value.toByteArray();
        FUZZ_CHECK(bytes.size() % (key == QLatin1String("peakrshitidx") ? 4 : 8) == 0);
        const int doubles = LibraryArrays::doubleCount(value);
        FUZZ_CHECK(doubles == bytes.size() / 8);
        FUZZ_CHECK(LibraryArrays::doubles(value).size() == doubles);
        FUZZ_CHECK(LibraryArrays::int32s(value).size() == LibraryArrays::int32Count(value));
        QVector<double> out{1, 2};
        if (LibraryArrays::readDoubles(value, claimed, &out))
            FUZZ_CHECK(claimed >= 0 && claimed <= doubles && out.size() == claimed);
        else
            FUZZ_CHECK(out.isEmpty());
        LibraryArrays::isZeroValue(value);
    }
    const QByteArray rest(reinterpret_cast<const char *>(data + 8), int(size - 8));
    const QVector<double> feature = PyMixtureDBHelper::decodeFeatureBlob(rest);
    FUZZ_CHECK(feature.size() == (rest.size() % 8 == 0 ? rest.size() / 8 : 0));
    return 0;
}
