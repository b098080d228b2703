// The About box: version text with the build date, and its life.
#include "ui/app/AboutDialog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

// __DATE__ pads a one-digit day with a second space, so the table feeds "Jan  5 2026" and expects
// "Jan 5 2026". Text that is no date, or empty, comes back as it went in.
TEST(AboutDialog, BuildDateWithSingleSpaces)
{
    const struct { const char *compiler, *shown; } cases[] = {
        {"Jan  5 2026", "Jan 5 2026"}, {"Dec 17 2026", "Dec 17 2026"}, {"Feb  1 2030", "Feb 1 2030"},
        {"odd", "odd"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AboutDialog::buildDateText(c.compiler), QString(c.shown)) << c.compiler;
    // A null pointer must give an empty string rather than be read.
    EXPECT_EQ(AboutDialog::buildDateText(nullptr), QString());
}

TEST(AboutDialog, ShowsTheVersionWithTheBuildDate)
{
    // The dialog lives on the heap because closing it makes Qt delete it; on the stack it would be
    // destroyed twice. The QPointer turns null at that moment.
    QPointer<AboutDialog> dialog = new AboutDialog(nullptr);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("关于我们"));
    EXPECT_EQ(dialog->minimumSize(), QSize(480, 280));
    EXPECT_EQ(dialog->maximumSize(), QSize(480, 280));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));

    auto *version = dialog->findChild<QLabel *>("versionLabel");
    ASSERT_NE(version, nullptr);
    // The day carries no padding or leading zero: "5" and "31" match, "05" and "32" do not.
    const QRegularExpression form(
        "^V8\\.2\\.0\\.4 - (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([1-9]|[12][0-9]|3[01]) ([0-9]{4})$");
    const QRegularExpressionMatch match = form.match(version->text());
    ASSERT_TRUE(match.hasMatch()) << version->text().toStdString();
    // The year this test was built in (same build as the dialog).
    EXPECT_EQ(match.captured(3), QString::fromLatin1(__DATE__).right(4));
    auto *logo = dialog->findChild<QLabel *>("logoLabel");
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->pixmap(Qt::ReturnByValue).isNull());
    auto *notice = dialog->findChild<QLabel *>("noticeLabel");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains("TarvexPLUS"));
    EXPECT_TRUE(notice->text().contains(match.captured(3)));

    dialog->show();
    dialog->close();
    // Qt deletes through deleteLater(), so the object outlives close() and the test has to wait.
    EXPECT_TRUE(TestSupport::waitFor([&] { return dialog.isNull(); }));
}
