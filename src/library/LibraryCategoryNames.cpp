#include "library/LibraryCategoryNames.h"

#include <QCoreApplication>

namespace LibraryCategoryNames {

QString displayName(const QString &storedName)
{
    // The names the library is created with (and the fallback "未知"), for the translation tables.
    static const char *const builtIn[] = {
        QT_TRANSLATE_NOOP("LibraryCategory", "未知"),   QT_TRANSLATE_NOOP("LibraryCategory", "毒品"),
        QT_TRANSLATE_NOOP("LibraryCategory", "爆炸物"), QT_TRANSLATE_NOOP("LibraryCategory", "塑料"),
        QT_TRANSLATE_NOOP("LibraryCategory", "珠宝"),   QT_TRANSLATE_NOOP("LibraryCategory", "矿石"),
        QT_TRANSLATE_NOOP("LibraryCategory", "有机物"), QT_TRANSLATE_NOOP("LibraryCategory", "药品"),
    };
    for (const char *name : builtIn) {
        if (storedName == QString::fromUtf8(name))
            return QCoreApplication::translate("LibraryCategory", name);
    }
    return storedName;
}

} // namespace LibraryCategoryNames
