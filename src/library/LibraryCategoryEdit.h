#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DbManager;

// The categories of one library as the category editor lists them, with the number of spectra in
// each, and the two changes it makes. Categories are kept only in the local file: in network mode
// the list is the server's (the client's cached categories) and nothing can be changed.
class LibraryCategoryEdit
{
public:
    enum class Order { NewestFirst, OldestFirst };

    // library may be null (no library: an empty list, every change fails).
    explicit LibraryCategoryEdit(DbManager *library) : m_library(library) {}

    bool isNetwork() const;
    // Reads the categories again in the order (local), or the cached ones (network).
    void load(Order order);

    int rowCount() const { return m_rows.size(); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    // Local mode only: the spectra of each row (0 where the count failed).
    const QList<int> &counts() const { return m_counts; }
    // The four columns of a row: name, count, description, creation time. Network rows have no
    // count and no time.
    QStringList rowTexts(int row) const;
    int idAt(int row) const;

    // The eight categories every file starts with (ids -1 … 6) stay.
    static bool isPreset(int id) { return id >= -1 && id <= 6; }
    // "yyyy-MM-dd hh:mm:ss ddd", the weekday as the system locale abbreviates it.
    static QString timeText(const QDateTime &time);

    // Inserts a category of this name (as typed) and description, stamped now; on success the
    // list is read again newest first. False in network mode or when the insert fails.
    bool add(const QString &name, const QString &description, const QDateTime &now);
    // Moves the row's spectra to "未知" (-1) in one update, deletes the category and reads the list
    // again oldest first. False in network mode, for a preset or a row that does not exist.
    bool remove(int row);

private:
    void loadCounts();

    DbManager *m_library;
    QList<QVariantMap> m_rows;
    QList<int> m_counts;
};
