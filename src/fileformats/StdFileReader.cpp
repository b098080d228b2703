/*
 * Loads a calibration curve from text: each line is trimmed, then parsed into local point vectors
 * or the area member, and the result goes to a sink in one call. A sink given by the caller takes
 * precedence over the default one.
 */
#include "fileformats/StdFileReader.h"
#include "app/RegularFileReading.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {
// Blanks, tabs, CR and LF at both ends; other white space stays part of the fields.
QByteArray trimLineEnds(const QByteArray &line)
{
    auto isEdge = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int begin = 0;
    int end = line.size();
    while (begin < end && isEdge(line.at(begin)))
        ++begin;
    while (end > begin && isEdge(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
}
} // namespace

bool StdFileReader::knownKind(int kind)
{
    return kind == 11 || kind == 21 || kind == 31 || kind == 33 || kind == 53;
}

bool StdFileReader::loadCalibrationFile(const QStringList &paths, int kind, StandardFileSink *target)
{
    if (paths.isEmpty())
        return false;
    StandardFileSink *out = target ? target : defaultSink;
    QVector<double> xs;
    QVector<double> ys;
    bool read = false;
    // A pipe or device would block the read or never end, so only regular files are opened.
    QFile file(paths.first());
    if (QFileInfo(paths.first()).isFile() && openRegularFile(file, QIODevice::ReadOnly)) {
        read = true;
        // Without the trim, a blank at the end would add an empty field: "1 2 3 " would split into
        // four and be dropped.
        while (!file.atEnd())
            parseLine(xs, ys, QString::fromUtf8(trimLineEnds(file.readLine())));
    } else {
        qDebug() << "Can't open the file!" << paths.first();
    }
    // Handed over only after the last line, so an "#area" line counts wherever it stands in the
    // file.
    if (knownKind(kind) && out)
        out->replaceStandardPair(kind, xs, ys, area);
    return read;
}

void StdFileReader::parseLine(QVector<double> &xs, QVector<double> &ys, QString line)
{
    line.replace('\t', ' ');
    QStringList fields;
    if (line.contains(','))
        fields = line.split(',');
    // A tab line such as "1.5\t20" is "1.5 20" by now and gives the point (1.5, 20).
    if (line.contains(' '))
        fields = line.split(' ');
    if (fields.isEmpty())
        return;
    if (fields.at(0) == "#area") {
        if (fields.size() >= 2)
            area = fields.at(1).toDouble();
        return;
    }
    // A third column is accepted but not used; other field counts add no point.
    if (fields.size() == 2 || fields.size() == 3) {
        xs.append(fields.at(0).toDouble());
        ys.append(fields.at(1).toDouble());
    }
}
