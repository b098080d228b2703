#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

// The reading of a CSV or TXT spectrum file for the import: the x and y of every data line,
// and the caption lines before the first one. A line is data when its fields read as numbers
// (exponents, signs, "inf" and "nan" included, whatever their case), a caption when they do
// not; a blank line or one that begins with "#" (the labels of the program's own TXT files, a
// numpy header) is neither. Fields are split at tabs, else at commas, else at runs of blanks,
// each with blanks around it and in double quotes or not; empty fields at the end of a line
// (the table writer's last comma) are no fields. A file in UTF-16 (with or without its byte
// order mark) is read as UTF-8 is.
//
// Nothing of the data is passed over in silence: a file whose data is not two columns of
// numbers with a point as decimal mark, or that holds a line inside the data that does not
// read, is refused, the line named with its number and text. Plain functions without state:
// a worker thread may call them.
namespace SpectrumTextRead {

struct Points
{
    QVector<double> x, y; // as the file holds them (y not through the intensity floor)
    QStringList captions; // the caption lines before the first data line
};

// Reads the file's bytes: the refusal cause (in the interface's language), empty when it
// read. cancel is looked at as the lines go (the cause is then empty and points partial);
// progress gets 0..1000 of the lines.
QString read(const QByteArray &bytes, Points &points, const std::atomic<bool> *cancel = nullptr,
             const std::function<void(int)> &progress = {});

// True for a line that is data as read() takes it (one that read() would take as data or
// refuse as data of the wrong form): the captions are the lines before the first such line.
bool isDataLine(const QString &line);

} // namespace SpectrumTextRead
