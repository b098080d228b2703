/*
 * Checks that a QVariant holding a QColor, a hex string or a colour name yields that colour, and
 * that an unknown name or empty variant yields an invalid one.
 */
#include "processing/RecordColor.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QVariant>

TEST(RecordColour, VariantsBecomeColours)
{
    EXPECT_EQ(variantToColor(QVariant(QColor(10, 20, 30))), QColor(10, 20, 30));
    EXPECT_EQ(variantToColor(QVariant(QString("#ff0000"))), QColor(255, 0, 0));
    EXPECT_EQ(variantToColor(QVariant(QString("blue"))), QColor(Qt::blue));
    EXPECT_FALSE(variantToColor(QVariant(QString("no colour"))).isValid());
    EXPECT_FALSE(variantToColor(QVariant()).isValid());
}
