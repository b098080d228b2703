#include "Translation.h"

#include <QTranslator>

namespace Translation {

QString resourceForLanguage(int language)
{
    switch (language) {
    case 2:
        return QStringLiteral(":/kelvora/i18n/zh_TW.qm");
    case 3:
        return QStringLiteral(":/kelvora/i18n/en_US.qm");
    default:
        return QStringLiteral(":/kelvora/i18n/zh_CN.qm");
    }
}

bool load(QTranslator &translator, int language)
{
    return translator.load(resourceForLanguage(language));
}

}
