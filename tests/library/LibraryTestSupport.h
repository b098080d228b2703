#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

// Helpers of the library tests: a fresh application folder per test, the
// sqlite3 command-line tool as an independent reader of the file, and arrays.
namespace LibraryTestSupport {
// Makes a new empty folder and points TARVEX_APP_DIR at it; returns the folder.
QString freshApplicationDir();
// Runs the sqlite3 tool on the file with the SQL text; returns its standard output.
QString sqlite3(const QString &file, const QString &sql, bool *ok = nullptr);
// Host-order bytes of the values.
QByteArray doubles(const QVector<double> &values);
QByteArray int32s(const QVector<qint32> &values);
QVector<double> toDoubles(const QByteArray &bytes);
QVector<qint32> toInt32s(const QByteArray &bytes);
// A library spectrum with arrays already in stored order, as the dialogs build it.
QVariantMap storedSpectrum(const QString &name, int cateid, int points = 4);
}

#include <ostream>

// Readable failure messages for text lists (TestSupport.h prints a text).
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join("|").toStdString() << ']';
}

#include <QtGlobal>

// Collects the program's debug and warning lines while it lives.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    QStringList lines() const;
    bool contains(const QString &text) const;

private:
    QtMessageHandler m_previous;
};
