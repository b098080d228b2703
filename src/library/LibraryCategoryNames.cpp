/*
 * Tells the built-in category names from the operator's own by comparing stored text with one
 * fixed table, whose entries also serve as the translation keys. Stored names are never changed
 * here.
 */
#include "library/LibraryCategoryNames.h"

#include <QCoreApplication>

namespace LibraryCategoryNames {

namespace {
// The names the library is created with (and the fallback "未知"), for the translation tables.
const char *const builtIn[] = {
    QT_TRANSLATE_NOOP("LibraryCategory", "未知"),   QT_TRANSLATE_NOOP("LibraryCategory", "毒品"),
    QT_TRANSLATE_NOOP("LibraryCategory", "爆炸物"), QT_TRANSLATE_NOOP("LibraryCategory", "塑料"),
    QT_TRANSLATE_NOOP("LibraryCategory", "珠宝"),   QT_TRANSLATE_NOOP("LibraryCategory", "矿石"),
    QT_TRANSLATE_NOOP("LibraryCategory", "有机物"), QT_TRANSLATE_NOOP("LibraryCategory", "药品"),
};
} // namespace

QString displayName(const QString &storedName)
{
    for (const char *name : builtIn) {
        // The match is exact, so a built-in name with added spaces is shown as stored.
        if (storedName == QString::fromUtf8(name))
            return QCoreApplication::translate("LibraryCategory", name);
    }
    return storedName;
}

bool isBuiltIn(const QString &storedName)
{
    for (const char *name : builtIn) {
        if (storedName == QString::fromUtf8(name))
            return true;
    }
    return false;
}

bool isOperatorsOwn(const QString &storedName)
{
    // Tested first and anywhere in the name, so these two words outrank the checks below.
    if (storedName.contains(QString::fromUtf8("用户")) || storedName.contains(QString::fromUtf8("其他")))
        return true;
    // Trimmed before the lookup: " 塑料 " counts as built-in here, though isBuiltIn alone would deny
    // it.
    const QString name = storedName.trimmed();
    return !name.isEmpty() && name != QString::fromUtf8("所有类别") && !isBuiltIn(name);
}

} // namespace LibraryCategoryNames
