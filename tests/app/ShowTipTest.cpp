/*
 * Checks that invokeShowTip() reaches a showTip method on a plain QObject by its name, and reports
 * false for a null target or one without that method.
 */
#include "ShowTip.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

namespace {

// Stands for the main window: records every tip it is asked to show.
class TipRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList texts;
    QList<int> holds;
    // Q_INVOKABLE registers the method with Qt's meta-object system, without which a call by name
    // would not find it.
    Q_INVOKABLE void showTip(QString text, int ms)
    {
        texts << text;
        holds << ms;
    }
};

TEST(ShowTipTest, InvokesTheTargetByNameOrSaysItCouldNot)
{
    TipRecorder tips;
    EXPECT_TRUE(invokeShowTip(&tips, "text", 700));
    EXPECT_EQ(tips.texts, QStringList({"text"}));
    EXPECT_EQ(tips.holds, QList<int>({700}));
    EXPECT_TRUE(invokeShowTip(&tips, "again"));
    // A call without a duration holds the tip for 500 ms.
    EXPECT_EQ(tips.holds.last(), 500);
    QObject plain;
    EXPECT_FALSE(invokeShowTip(&plain, "nobody"));
    EXPECT_FALSE(invokeShowTip(nullptr, "nobody"));
    EXPECT_EQ(tips.texts.size(), 2);
}

} // namespace

#include "ShowTipTest.moc"
