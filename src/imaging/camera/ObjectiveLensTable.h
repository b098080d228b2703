#pragma once

#include <QString>
#include <QVector>

// One objective's field of view.
struct ObjectiveLensRecord
{
    int index = 0;
    double lengthMm = 0; // X
    double widthMm = 0;  // Y
};

// The field of view per objective, kept in the text file "ObjectiveLensData.csv": one line
// "index,length,width" per row in list order, numbers in 'g' form with 6 significant digits.
// Rows are addressed by their position (the objective's place in the window's list); the
// index is only written and read back.
class ObjectiveLensTable
{
public:
    static const char *const fileName; // "ObjectiveLensData.csv"
    static constexpr int defaultRows = 6;

    explicit ObjectiveLensTable(QString path);

    // Reads the file: three fields give a row; any other count repeats the previous row (zeros
    // before the first). A missing or empty file gives six rows (0,0,0) to (5,0,0), and a missing
    // file is created (empty). False, with the rows unchanged, when it cannot be opened.
    bool load();
    // Writes all rows, replacing the whole file; false (file unchanged) when that failed.
    bool save() const;
    // The text save writes.
    QString text() const;
    // Parses one file's text into rows by the read rules (no default rows).
    static QVector<ObjectiveLensRecord> parse(const QString &text);

    const QVector<ObjectiveLensRecord> &rows() const { return list; }
    bool hasRow(int position) const { return position >= 0 && position < list.size(); }
    // Sets a row's sides; false when there is no row at that position.
    bool setRow(int position, double lengthMm, double widthMm);
    const QString &path() const { return filePath; }

private:
    QString filePath;
    QVector<ObjectiveLensRecord> list;
};
