#include "ui/widgets/FileFilterNames.h"

#include "app/Translation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

// A file dialog's filters speak the interface's language; the formats' names and the patterns
// stay, and the filter chosen goes back to the caller as written.
TEST(FileFilterNames, TheFiltersNamesSpeakTheInterfacesLanguage)
{
    const QString filters = QStringLiteral("CSV File(*.csv);; JCAMP - DX(*.dx *.jdx);; TXT FILE(*.txt);;Text Files (*.txt);;All Files (*)");
    const struct { int language; const char *shown; } cases[] = {
        {1, "CSV 文件(*.csv);; JCAMP - DX(*.dx *.jdx);; TXT 文件(*.txt);;文本文件 (*.txt);;所有文件 (*)"},
        {2, "CSV 檔案(*.csv);; JCAMP - DX(*.dx *.jdx);; TXT 檔案(*.txt);;文字檔案 (*.txt);;所有檔案 (*)"},
        {3, "CSV File(*.csv);; JCAMP - DX(*.dx *.jdx);; TXT File(*.txt);;Text Files (*.txt);;All Files (*)"},
    };
    for (const auto &c : cases) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, c.language));
        QCoreApplication::installTranslator(&translator);
        const QString shown = FileFilterNames::shown(filters);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.language;
        const QStringList written = filters.split(";;");
        const QStringList each = shown.split(";;");
        ASSERT_EQ(each.size(), written.size());
        for (int i = 0; i < each.size(); ++i)
            EXPECT_EQ(FileFilterNames::written(filters, each[i].trimmed()), written[i].trimmed()) << c.language << " " << i;
        QCoreApplication::removeTranslator(&translator);
    }
    // A filter that is none of them comes back as it is.
    EXPECT_EQ(FileFilterNames::written(filters, "PNG File(*.png)"), QString("PNG File(*.png)"));
}
