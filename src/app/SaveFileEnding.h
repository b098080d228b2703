#pragma once

#include <QString>
#include <QStringList>

// What a save dialog's chosen name filter says about the name typed: the endings it offers
// ("CSV File(*.csv)" offers ".csv"; "JCAMP-DX(*.dx *.jdx)" ".dx" and ".jdx"), and the name with
// the first of them added when it ends in none of them (any case), so "sample" saved through
// "CSV File(*.csv)" becomes "sample.csv" instead of a file of no known type.
namespace SaveFileEnding {

// The endings of a filter, with their dot, in the filter's order; none for "*" or no pattern.
QStringList endingsOf(const QString &filter);

// The path as typed when its file name ends in one of the chosen filter's endings, or in one of
// those the whole dialog offered (offered, all its filters; a name "a.txt" typed while "CSV" was
// chosen stays a TXT file), or when the chosen filter offers none; otherwise the path with the
// chosen filter's first ending added. A name that exists (a file, device or pipe chosen in the
// dialog) and an empty path stay as they are.
QString withEnding(const QString &path, const QString &chosen, const QString &offered = QString());

} // namespace SaveFileEnding
