#include "Translation.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTranslator>

// Outside any namespace, as the resource initialiser requires.
static void initTranslations()
{
    Q_INIT_RESOURCE(translations);
}

TEST(Translation, TheLanguageValueChoosesTheTable)
{
    const struct { int language; const char *resource; } cases[] = {
        {0, ":/kelvora/i18n/zh_CN.qm"}, {1, ":/kelvora/i18n/zh_CN.qm"}, {2, ":/kelvora/i18n/zh_TW.qm"},
        {3, ":/kelvora/i18n/en_US.qm"}, {4, ":/kelvora/i18n/zh_CN.qm"}, {-1, ":/kelvora/i18n/zh_CN.qm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Translation::resourceForLanguage(c.language), c.resource) << c.language;
}

TEST(Translation, EveryTableIsCompiledIntoTheResources)
{
    initTranslations();
    const struct { int language; const char *closeTitle; } cases[] = {
        {1, "关闭?"}, {2, "關閉?"}, {3, "Close?"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(QFile::exists(Translation::resourceForLanguage(c.language))) << c.language;
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, c.language)) << c.language;
        EXPECT_EQ(translator.translate("MainWindow", "关闭?"), QString::fromUtf8(c.closeTitle)) << c.language;
    }
}
