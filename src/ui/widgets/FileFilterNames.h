#pragma once

#include <QString>

// The names of a file dialog's filters in the interface's language: "CSV File(*.csv)" reads
// "CSV 文件(*.csv)" in Chinese. The format's own name (CSV, JCAMP-DX) and the patterns stay as
// written; the filter the operator chose is handed back as the caller wrote it.
namespace FileFilterNames {
// The filters ("a;;b") with their names translated.
QString shown(const QString &filters);
// The caller's filter among `filters` that `shownFilter` (one of shown(filters)) stands for; the
// text itself where none does.
QString written(const QString &filters, const QString &shownFilter);
} // namespace FileFilterNames
