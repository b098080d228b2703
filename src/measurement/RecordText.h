#pragma once

#include <QString>

// The texts of an acquired record written into strings the caller keeps, so that a record rebuilt
// for every frame reuses its strings' buffers instead of asking for new ones. Each gives the same
// text as the Qt call named; where a buffer is too small or shared it grows as usual.

// QString::number(value, 'g', 6).
void writeRecordNumber(QString &text, double value);
// QString::number(value).
void writeRecordInteger(QString &text, long long value);
// QDateTime::fromMSecsSinceEpoch(msecs).toString("yyyy-MM-dd hh:mm:ss"), local time. (Read with
// localtime_r: QDateTime asks the C library to reload the time zone on every conversion, which
// asks for memory each time.)
void writeRecordTime(QString &text, qint64 msecsSinceEpoch);
