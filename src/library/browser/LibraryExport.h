#pragma once

#include <QByteArray>
#include <QDir>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QVector>

// The files the library page writes library spectra into: one spectrum as text, "x,y" a line,
// numbers in the general format with 6 significant digits (C locale), UTF-8. The local library's
// files start with the line "波长,强度" and end with one more line end; the cloud's have neither.
namespace LibraryExport {

QByteArray csvText(const QVector<double> &x, const QVector<double> &y, bool local);

// The points a local export writes: the measured arrays when "orglength" is at least 1, else the
// processed ones ("prelength"); false when the record has neither.
bool localPoints(const QVariantMap &record, QVector<double> *x, QVector<double> *y);
// The processed arrays, "prelength" values (a cloud file).
void processedPoints(const QVariantMap &record, QVector<double> *x, QVector<double> *y);

// Writes the bytes through a replacement file; false (with *error) when the file was not written.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Where each record of one local export goes: its name made safe as one file name inside the
// folder, a second and later record of the same name with "-2", "-3", ...
class FileNames
{
public:
    explicit FileNames(const QString &folder) : m_folder(folder) {}
    QString pathFor(const QString &recordName);

private:
    QDir m_folder;
    QSet<QString> m_taken;
};

} // namespace LibraryExport
