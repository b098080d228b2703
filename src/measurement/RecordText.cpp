/*
 * Formats the real numbers, integers and local times of a record into strings supplied by the
 * caller. Each function normally builds ASCII text in a small stack buffer and copies it over the
 * string's old contents. Values for which this direct path could differ from Qt's own formatting
 * are handed to Qt instead, and the string is then assigned.
 */
#include "measurement/RecordText.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {
void writeLatin1(QString &text, const char *begin, const char *end)
{
    const int length = int(end - begin);
    // The resize comes before data() is taken, because it may move the storage and would leave an
    // earlier pointer dangling.
    text.resize(length);
    QChar *out = text.data();
    for (int i = 0; i < length; ++i)
        out[i] = QLatin1Char(begin[i]);
}

void writeTwoDigits(char *out, int value)
{
    // Valid for 0 to 99: 7 gives 07, while a larger value would leave the digit characters.
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
}
} // namespace

void writeRecordNumber(QString &text, double value)
{
    // The shortest text that reads back as value tells whether rounding to six digits could meet
    // an exact tie (seven digits ending in 5), where two correct roundings part ways; those,
    // zeros and the non-finite values are left to Qt.
    char buffer[64];
    if (std::isfinite(value) && value != 0.0) {
        const std::to_chars_result shortest = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                            std::chars_format::scientific);
        if (shortest.ec == std::errc()) {
            int digits = 0;
            char last = 0;
            // Stopping at the e keeps the exponent's digits out of the count.
            for (const char *p = buffer; p < shortest.ptr && *p != 'e'; ++p) {
                if (*p >= '0' && *p <= '9') {
                    ++digits;
                    last = *p;
                }
            }
            // 1234565 prints as 1.234565e+06, seven digits ending in 5 and halfway between
            // 1.23456e+06 and 1.23457e+06, so it falls through to Qt.
            if (!(digits == 7 && last == '5')) {
                const std::to_chars_result r =
                    std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
                if (r.ec == std::errc()) {
                    writeLatin1(text, buffer, r.ptr);
                    return;
                }
            }
        }
    }
    text = QString::number(value, 'g', 6);
}

void writeRecordInteger(QString &text, long long value)
{
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    writeLatin1(text, buffer, r.ptr);
}

void writeRecordTime(QString &text, qint64 msecsSinceEpoch)
{
    // Whole seconds, rounded down also before 1970.
    qint64 seconds = msecsSinceEpoch / 1000;
    // Division truncates toward zero: -1500 ms gives -1 with remainder -500, and the step down
    // makes it -2.
    if (msecsSinceEpoch % 1000 < 0)
        --seconds;
    const std::time_t t = std::time_t(seconds);
    std::tm local{};
    // Qt takes over when time_t cannot hold the seconds, the conversion fails, or the year does
    // not have the four digits the fixed layout needs.
    if (qint64(t) != seconds || !localtime_r(&t, &local) || local.tm_year + 1900 < 1000 || local.tm_year + 1900 > 9999) {
        text = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).toString("yyyy-MM-dd hh:mm:ss");
        return;
    }
    // Exactly the 19 characters of the layout with no terminator, since the copy below goes by
    // length.
    char buffer[19];
    const int year = local.tm_year + 1900;
    writeTwoDigits(buffer, year / 100);
    writeTwoDigits(buffer + 2, year % 100);
    buffer[4] = '-';
    writeTwoDigits(buffer + 5, local.tm_mon + 1);
    buffer[7] = '-';
    writeTwoDigits(buffer + 8, local.tm_mday);
    buffer[10] = ' ';
    writeTwoDigits(buffer + 11, local.tm_hour);
    buffer[13] = ':';
    writeTwoDigits(buffer + 14, local.tm_min);
    buffer[16] = ':';
    // A leap second shows as :59, as Qt shows it.
    writeTwoDigits(buffer + 17, std::min(local.tm_sec, 59));
    writeLatin1(text, buffer, buffer + sizeof buffer);
}
