#include "app/SaveFileEnding.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace SaveFileEnding {

QStringList endingsOf(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[^\\s;()*]+)"));
    QStringList endings;
    auto it = pattern.globalMatch(filter);
    while (it.hasNext()) {
        const QString ending = it.next().captured(1);
        if (!endings.contains(ending))
            endings << ending;
    }
    return endings;
}

QString withEnding(const QString &path, const QString &chosen, const QString &offered)
{
    if (path.isEmpty())
        return path;
    const QStringList endings = endingsOf(chosen);
    if (endings.isEmpty())
        return path;
    // A name that exists was chosen as it is (the dialog asked before replacing it): a device or
    // pipe is then refused with its cause by the writer, not swapped for a new file beside it.
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QString name = info.fileName();
    for (const QString &ending : endings + endingsOf(offered)) {
        if (name.endsWith(ending, Qt::CaseInsensitive) && name.size() > ending.size())
            return path;
    }
    return path + endings.first();
}

} // namespace SaveFileEnding
