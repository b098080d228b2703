// The integration-time label shared by the device panel and the area-scan window.
#include "app/MicrosecondsText.h"

#include <gtest/gtest.h>

TEST(MicrosecondsText, WholeUnitsLeftToRight)
{
    const struct { qint64 us; const char *text; } cases[] = {
        {0, ""}, {1, "1us"}, {999, "999us"}, {1000, "1ms"}, {1500000, "1s500ms"},
        {2000001, "2s1us"}, {5000000, "5s"}, {3600000000LL, "3600s"}, {1001001, "1s1ms1us"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatMicroseconds(c.us), QString(c.text)) << c.us;
}
