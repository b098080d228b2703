#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QVector>

class DbManager;

// The texts of the record editor's form, one per field.
struct LibraryRecordForm
{
    QString name;
    QString chemicalName;
    QString casNumber;
    QString inchiKey;
    QString remark;
    QString integrationTime;
    QString laserLevel;
    QString formula;
    QString provider;
    QString weight;
};

// One library spectrum under edit: its arrays read from the record's byte arrays (host order),
// the raw part resampled onto whole Raman shifts, its peak list, and the write-back of an edited
// form. The local file and the server keep four of the fields under different keys: the local
// one "iupacname", "casno", "inchikey", "comment"; the server "iupacname" (a download's name may
// come as "materialname"), "casnumber", "inckikey", "remark". Each is read and written where the
// library being edited keeps it.
class LibraryRecordEdit
{
public:
    enum class Library { Local, Network };

    explicit LibraryRecordEdit(Library library = Library::Local) : m_library(library) {}

    // The record as the library holds it now. In the local library the stored row is read again by
    // its id, so a record that came without some columns (a browser row) edits and writes back
    // what is stored; the caller's category name stays (it comes from the category table). In the
    // network library, or when the row is not found, the record as given.
    static QVariantMap currentRecord(DbManager &library, const QVariantMap &record);

    // Loads the record: the form texts, the four arrays, the resampled raw part and the peaks.
    void setRecord(const QVariantMap &record);

    const QVariantMap &record() const { return m_record; }
    LibraryRecordForm form() const;
    QString categoryName() const { return m_record.value("catename").toString(); }

    // x in nm and intensities of the raw spectrum; Raman shifts and intensities of the processed one.
    QVector<double> orgWavelength, orgIntensity, preWavelength, preIntensity;
    // The raw intensities on whole shifts (toRamanShiftGrid with "laserlength"); empty when they
    // cannot be resampled.
    QVector<double> resampledRaw;
    // The stored peaks, one entry per row of the peak table.
    QVector<double> peakShifts, peakIntensities;
    QVector<int> peakIndices;

    // count values of the byte array, never more than it holds (count below 0 reads nothing).
    static QVector<double> readDoubles(const QVariant &bytes, qint64 count);
    static QVector<int> readInt32s(const QVariant &bytes, qint64 count);

    // An empty molecular weight, integration time or laser level becomes "0".
    static void fillEmptyNumbers(LibraryRecordForm &form);
    // The category id at a combo index of the names; -1 ("未知") when there is none there.
    static int categoryIdAt(const QList<int> &ids, int index);

    // Writes the form, the category (its id and, when given, its stored name), the peak table (shifts, intensities and indices in row order)
    // and the modification time into the record, stored arrays in the file's byte order and text
    // arrays for the server, and answers the record to update.
    QVariantMap applyEdits(const LibraryRecordForm &form, int cateid, const QVector<double> &shifts,
                           const QVector<double> &intensities, const QVector<int> &indices, const QDateTime &now,
                           const QString &categoryName = QString());

private:
    Library m_library;
    QVariantMap m_record;
};
