#include "library/LibraryCategoryNames.h"

#include "app/Translation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

// The categories a library is created with show in the interface's language; their stored names,
// and any category the operator named, stay as they are.
TEST(LibraryCategoryNames, BuiltInCategoriesShowInTheInterfacesLanguage)
{
    QTranslator english;
    ASSERT_TRUE(Translation::load(english, 3));
    QCoreApplication::installTranslator(&english);
    const struct { const char *stored; const char *shown; } cases[] = {
        {"未知", "Unknown"}, {"毒品", "Drugs"},     {"爆炸物", "Explosives"}, {"塑料", "Plastics"},
        {"珠宝", "Jewellery"}, {"矿石", "Minerals"}, {"有机物", "Organics"},  {"药品", "Medicines"},
        {"我的样品", "我的样品"}, {"Polymers", "Polymers"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LibraryCategoryNames::displayName(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
    QCoreApplication::removeTranslator(&english);
    // Without a table the stored name shows.
    EXPECT_EQ(LibraryCategoryNames::displayName(QString::fromUtf8("塑料")), QString::fromUtf8("塑料"));
}
