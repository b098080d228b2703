#pragma once

#include <QString>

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
}
