#include "ui/widgets/FileFilterNames.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace FileFilterNames {
namespace {
// One filter's name translated: "<format> File(s)" becomes the language's "<format> file", a
// name of its own ("All Files") its translation; the patterns in brackets are kept.
QString shownOne(const QString &filter)
{
    static const QRegularExpression named(QStringLiteral("^(\\s*)(.*?)(\\s*\\(.*\\)\\s*)$"));
    const QRegularExpressionMatch m = named.match(filter);
    if (!m.hasMatch())
        return filter;
    const QString name = m.captured(2);
    QString translated;
    if (name.compare(QLatin1String("All Files"), Qt::CaseInsensitive) == 0)
        translated = QCoreApplication::translate("FileFilter", "所有文件");
    else if (name.compare(QLatin1String("Text Files"), Qt::CaseInsensitive) == 0)
        translated = QCoreApplication::translate("FileFilter", "文本文件");
    else {
        static const QRegularExpression fileWord(QStringLiteral("^(.*\\S)\\s+files?$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch f = fileWord.match(name);
        if (!f.hasMatch())
            return filter;
        translated = QCoreApplication::translate("FileFilter", "%1 文件").arg(f.captured(1));
    }
    return m.captured(1) + translated + m.captured(3);
}
} // namespace

QString shown(const QString &filters)
{
    QStringList out;
    for (const QString &filter : filters.split(QStringLiteral(";;")))
        out << shownOne(filter);
    return out.join(QStringLiteral(";;"));
}

QString written(const QString &filters, const QString &shownFilter)
{
    // The dialog hands the chosen filter back trimmed.
    for (const QString &filter : filters.split(QStringLiteral(";;")))
        if (shownOne(filter).trimmed() == shownFilter.trimmed())
            return filter.trimmed();
    return shownFilter;
}
} // namespace FileFilterNames
