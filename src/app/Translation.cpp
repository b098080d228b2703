/*
 * Maps a language number to translation files and loads them, for the program's own texts from
 * compiled-in resources and for the toolkit's from its installed folder. A first start can derive
 * the number from the system locale. The loaded number is kept in one atomic, which code without a
 * normal start leaves at -1 and so reads the setting instead.
 */
#include "app/Translation.h"

#include "app/ConfigManager.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <atomic>

// Outside any namespace, as the resource initialiser requires; once, whoever loads first.
static void ensureTranslationResources()
{
    // A function-local static is initialised once even if threads race here; later calls skip the
    // lambda.
    static const bool registered = [] {
        Q_INIT_RESOURCE(translations);
        return true;
    }();
    (void)registered;
}

namespace Translation {

namespace {
// -1 until the program's start has loaded the interface's translation.
std::atomic<int> loadedLanguage{-1};
}

int interfaceLanguage()
{
    const int language = loadedLanguage.load();
    // Zero counts as loaded, so only a negative value falls back to the setting.
    return language >= 0 ? language : ConfigManager::getInstance()->getLanguage();
}

void setInterfaceLanguage(int language)
{
    loadedLanguage.store(language);
}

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
    ensureTranslationResources();
    return translator.load(resourceForLanguage(language));
}

QString toolkitCatalogueForLanguage(int language)
{
    switch (language) {
    case 2:
        return QStringLiteral("qt_zh_TW");
    case 3:
        return QStringLiteral("qt_en");
    default:
        return QStringLiteral("qt_zh_CN");
    }
}

bool loadToolkit(QTranslator &translator, int language)
{
    // The catalogue "qt_*" names the toolkit's modules' own catalogues (qtbase_*, ...), which
    // the translator loads beside it from the same folder.
    return translator.load(toolkitCatalogueForLanguage(language),
                           QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}

int languageForLocale(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::C:
        // 0 and 1 both take the default branches above, so they load the same files.
        return 0;
    case QLocale::Chinese: {
        // Either test is enough: Traditional script gives 2 in any country, and Hong Kong gives 2
        // in any script.
        if (locale.script() == QLocale::TraditionalChineseScript)
            return 2;
        const QLocale::Country country = locale.country();
        if (country == QLocale::Taiwan || country == QLocale::HongKong || country == QLocale::Macau)
            return 2;
        return 1;
    }
    default:
        return 3;
    }
}

QString translated(int language, const char *context, const char *sourceText)
{
    // This translator is local and never installed, so the running interface keeps its language.
    QTranslator translator;
    QString text;
    if (load(translator, language))
        text = translator.translate(context, sourceText);
    // An empty result covers both a failed load and a missing entry.
    return text.isEmpty() ? QString::fromUtf8(sourceText) : text;
}

}
