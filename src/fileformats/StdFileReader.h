#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Where a calibration text file's curve goes: the owner of the standard-file pairs (the device
// panel) replaces the pair of a kind with the points read. Kind 31 also takes the area.
class StandardFileSink
{
public:
    virtual ~StandardFileSink() = default;
    // Called only for the kinds the reader knows (11, 21, 31, 33, 53).
    virtual void replaceStandardPair(int kind, const QVector<double> &xs, const QVector<double> &ys,
                                     double area) = 0;
};

// Reader of the small two- or three-column text files holding a standard or calibration curve,
// with an optional "#area" line. A reader keeps the last area read, so a file without an "#area"
// line takes the area of the previous one; the owner of the standard-file pairs (the device
// panel) holds the reader its files go through. GUI thread only.
class StdFileReader : public QObject
{
    Q_OBJECT
public:
    // Where loadCalibrationFile hands the pairs when no sink is given.
    void setSink(StandardFileSink *sink) { defaultSink = sink; }
    StandardFileSink *sink() const { return defaultSink; }

    // Reads the first path and replaces the pair of the kind with the points read. A file that
    // cannot be read (missing, not a regular file, no permission) empties the pair of the kind and
    // gives false, so the caller can show its failure. Kinds without a pair read the file and
    // change nothing. An empty list gives false and changes nothing.
    bool loadCalibrationFile(const QStringList &paths, int kind, StandardFileSink *target = nullptr);

    // One line: appends at most one point or sets the area. Tabs count as blanks; the fields are
    // split at single blanks when the line holds one, else at commas; lines giving no field list
    // and an "#area" without a value are skipped.
    void parseLine(QVector<double> &xs, QVector<double> &ys, QString line);

    // Whether a kind has a standard-file pair.
    static bool knownKind(int kind);

    // The number of the last "#area" line read; 1 before any.
    double area = 1.0;

private:
    StandardFileSink *defaultSink = nullptr;
};
