#pragma once

#include <QString>

class QLocale;
class QTranslator;

// The user-interface translation chosen by the registry value "language":
// 2 Traditional Chinese, 3 English, anything else Simplified Chinese (the
// source texts). The program never switches translation while it runs.
namespace Translation {
// The resource path of the translation for a "language" value.
QString resourceForLanguage(int language);
// Loads that translation into translator; false when it could not be loaded
// (the interface then keeps its source texts).
bool load(QTranslator &translator, int language);
// The toolkit's own texts (file dialogs, standard buttons, the context menus of its fields) in
// the interface's language: the name of the toolkit's translation catalogue for a "language"
// value, and its load from the toolkit's translation folder into translator (false when the
// system lacks it: those texts then stay in the toolkit's English).
QString toolkitCatalogueForLanguage(int language);
bool loadToolkit(QTranslator &translator, int language);
// The "language" value a first start takes from the system's locale, before the operator has
// chosen one: English for English, Traditional Chinese for Taiwan, Hong Kong, Macau or the
// Traditional script, Simplified Chinese for other Chinese; the C locale (no language named) keeps
// the source texts, and any other language gets English, which more such users read than Chinese.
int languageForLocale(const QLocale &locale);
// The language the interface speaks in this run: the one the program loaded at its start
// (setInterfaceLanguage), else the "language" setting (code that runs without the program's
// start). The setting may name another, chosen for the next start.
int interfaceLanguage();
void setInterfaceLanguage(int language);
// sourceText of context as the translation for language shows it (the source text itself where
// that translation lacks it): a notice about a language change speaks the language chosen.
QString translated(int language, const char *context, const char *sourceText);
}
