// Replies a hostile or broken library server may send: too large, a key repeated
// inside one object at any level, nesting deeper than the parser goes. They are
// refused before Qt's JSON parser builds them. The AddressSanitizer build runs
// these with its leak detector on (scripts/test.sh), checking for leaks right
// after the hostile replies.
#include "library/NetworkReplyReader.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <random>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TARVEX_LEAK_CHECK 1
#endif

TEST(NetworkReplyLimits, RepeatedKeysAreRefusedAtAnyLevel)
{
    const struct { const char *why; const char *body; const char16_t *key; } cases[] = {
        {"arrays at the top", R"({"a":[1],"a":[2]})", u"a"},
        {"objects at the top", R"({"a":{"x":1},"a":{"y":2}})", u"a"},
        {"plain values", R"({"resultCode":1,"resultCode":0})", u"resultCode"},
        {"inside an array element", R"({"data":[{"id":1},{"id":2,"wavelength":[1],"wavelength":[2]}]})", u"wavelength"},
        {"deep", R"({"a":{"b":{"c":{"d":[],"d":{}}}}})", u"d"},
        {"escaped spelling", R"({"ab":[1],"\u0061b":[2]})", u"ab"},
        {"escaped quote", R"({"a\"b":1,"a\"b":2})", u"a\"b"},
        {"empty key", R"({"":[1],"":[2]})", u""},
        // A key starting with a raw byte-order mark is U+FEFF to the parser, as is its escaped
        // spelling; QString::fromUtf8 drops a leading mark, so the two once looked different.
        {"raw and escaped byte-order mark", "{\"\xEF\xBB\xBF" "a\":{\"q\":1},\"\\ufeffa\":1}", u"\uFEFFa"},
        {"byte-order mark after an escape", "{\"\\u0041\xEF\xBB\xBF\":[1],\"A\\ufeff\":[2]}", u"A\uFEFF"},
        {"two marks", "{\"\xEF\xBB\xBF\xEF\xBB\xBF\":[1],\"\\ufeff\\ufeff\":[2]}", u"\uFEFF\uFEFF"},
        // An unpaired surrogate escape is U+FFFD to Qt when it meets a raw U+FFFD.
        {"lone high surrogate and a raw replacement character", "{\"\\ud800\":[1],\"\xEF\xBF\xBD\":[2]}", u"\uFFFD"},
        {"lone low surrogate after text", "{\"a\xEF\xBF\xBD\":{},\"a\\udc00\":[2]}", u"a\uFFFD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QString key;
        EXPECT_TRUE(NetworkReplyReader::findRepeatedKey(c.body, &key));
        // Taken as UTF-16 units as they are: QString::fromUtf16 would drop a leading byte-order mark too.
        EXPECT_EQ(key, QString(reinterpret_cast<const QChar *>(c.key)));
        QJsonDocument document;
        QString error;
        EXPECT_FALSE(NetworkReplyReader::parseDocument(c.body, 1 << 20, &document, &error));
        EXPECT_TRUE(document.isNull());
        EXPECT_TRUE(error.startsWith("reply repeats the key")) << error.toStdString();
    }
}

namespace {

template <int N>
QByteArray withNul(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

} // namespace

TEST(NetworkReplyLimits, RawNulBytesAreRefusedAndEscapedOnesRead)
{
    // Qt's parser takes keys that differ only after a raw NUL for one key and leaks the value it drops.
    const struct { const char *why; QByteArray body; } refused[] = {
        {"keys differing after a leading NUL", withNul("{\"\0ty\":[2],\"\0t}\":[2]}")},
        {"keys differing after an inner NUL", withNul("{\"a\0b\":[1],\"a\0c\":[2]}")},
        {"NUL in a value", withNul("{\"name\":\"a\0\"}")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.why);
        QJsonDocument document;
        QString error;
        EXPECT_FALSE(NetworkReplyReader::parseDocument(c.body, 1 << 20, &document, &error));
        EXPECT_TRUE(document.isNull());
        EXPECT_TRUE(error.startsWith("reply holds a NUL byte at offset ")) << error.toStdString();
    }
    // The escaped spelling is valid JSON and the parser keeps the two keys apart.
    QJsonDocument document;
    QString error;
    ASSERT_TRUE(NetworkReplyReader::parseDocument(R"({"\u0000a":[1],"\u0000b":[2]})", 1 << 20, &document, &error))
        << error.toStdString();
    EXPECT_EQ(document.object().size(), 2);
}

// Qt's parser is the judge here: whenever a reply passes the checks, Qt must have kept every
// member. Two keys are drawn as one list of code points spelt twice, each point raw or escaped in
// either case, with some points swapped for a look-alike (an unpaired surrogate for U+FFFD, a
// byte-order mark, a neighbour) or a stray raw byte, NUL among them: the spellings that tripped the check before.
TEST(NetworkReplyLimits, KeysTheCheckCallsDistinctAreDistinctToQt)
{
    std::mt19937 random(20261218);
    auto codePoint = [&]() -> uint {
        switch (random() % 8) {
        case 0: return 0x20 + random() % 0x60;
        case 1: return 0xD800 + random() % 0x800; // a surrogate: only an escape can write one
        case 2: return 0xFFFD;
        case 3: return 0xFEFF;
        case 4: return 0x80 + random() % 0x780;
        case 5: return 0x10000 + random() % 0x100;
        default: return 1 + random() % 0xFFFF;
        }
    };
    auto spell = [&](uint cp) {
        const bool surrogate = cp >= 0xD800 && cp < 0xE000;
        if (surrogate || cp < 0x20 || cp == '"' || cp == '\\' || random() % 2) {
            if (cp > 0xFFFF) {
                const QString pair = QString::fromUcs4(&cp, 1);
                return QString("\\u%1\\u%2").arg(pair.at(0).unicode(), 4, 16, QChar('0'))
                    .arg(pair.at(1).unicode(), 4, 16, QChar('0')).toLatin1();
            }
            const QByteArray hex = QByteArray::number(cp, 16).rightJustified(4, '0');
            return "\\u" + (random() % 2 ? hex.toUpper() : hex);
        }
        // Not QString::fromUcs4 for the rest: it drops a byte-order mark, the very point to draw.
        return cp > 0xFFFF ? QString::fromUcs4(&cp, 1).toUtf8() : QString(QChar(ushort(cp))).toUtf8();
    };
    int compared = 0;
    for (int t = 0; t < 20000; ++t) {
        std::vector<uint> first(random() % 4);
        for (uint &cp : first)
            cp = codePoint();
        std::vector<uint> second = first;
        for (uint &cp : second) {
            switch (random() % 6) {
            case 0: cp = cp >= 0xD800 && cp < 0xE000 ? 0xFFFD : 0xD800 + random() % 0x800; break;
            case 1: cp = codePoint(); break;
            default: break;
            }
        }
        QByteArray keys[2];
        for (int k = 0; k < 2; ++k) {
            for (uint cp : k ? second : first)
                keys[k] += spell(cp);
            if (random() % 16 == 0)
                keys[k].insert(random() % (keys[k].size() + 1), char(random() % 4 ? 0x80 + random() % 0x80 : 0)); // a stray byte
        }
        const QByteArray body = "{\"" + keys[0] + "\":[1],\"" + keys[1] + "\":{\"x\":[2]}}";
        QJsonDocument document;
        QString error;
        if (!NetworkReplyReader::parseDocument(body, 1 << 20, &document, &error))
            continue;
        ++compared;
        ASSERT_EQ(document.object().size(), 2) << body.toPercentEncoding().toStdString();
    }
    EXPECT_GT(compared, 5000); // the draw must reach Qt often enough to mean something
}

TEST(NetworkReplyLimits, SameKeysInDifferentObjectsAreFine)
{
    const char *bodies[] = {
        R"({"data":[{"id":1,"name":"a"},{"id":2,"name":"b"}],"id":3})",
        R"({"a":"\"a\":1,\"a\":2","b":["a","a"]})",
        R"([{"a":1},{"a":2}])",
        R"({"a":{"a":{"a":1}}})",
        R"({"\ud83d\ude00":1,"\ud83d\ude01":2,"\u00e9":3,"e":[4]})", // paired surrogates stay apart
    };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(NetworkReplyReader::findRepeatedKey(body));
        QJsonDocument document;
        QString error;
        EXPECT_TRUE(NetworkReplyReader::parseDocument(body, 1 << 20, &document, &error)) << error.toStdString();
        EXPECT_FALSE(document.isNull());
    }
}

TEST(NetworkReplyLimits, SizeLimitAndNesting)
{
    const QByteArray body = R"({"resultCode":1,"data":[1,2,3]})";
    QJsonDocument document;
    QString error;
    EXPECT_TRUE(NetworkReplyReader::parseDocument(body, body.size(), &document, &error));
    EXPECT_FALSE(NetworkReplyReader::parseDocument(body, body.size() - 1, &document, &error));
    EXPECT_EQ(error, QString("reply of %1 bytes is larger than the limit of %2").arg(body.size()).arg(body.size() - 1));

    const QByteArray deep = QByteArray(2000, '[') + QByteArray(2000, ']');
    EXPECT_FALSE(NetworkReplyReader::parseDocument(deep, 1 << 20, &document, &error));
    EXPECT_EQ(error, "reply nested too deeply");

    EXPECT_FALSE(NetworkReplyReader::parseDocument("{\"a\":", 1 << 20, &document, &error));
    EXPECT_TRUE(error.startsWith("reply is not JSON")) << error.toStdString();
}

TEST(NetworkReplyLimits, ManyHostileRepliesLeaveNothingBehind)
{
    // Under the leak detector: every one of these would leak inside the parser if it got there.
    for (int i = 0; i < 200; ++i) {
        QJsonArray big;
        for (int k = 0; k < 50; ++k)
            big.append(k);
        const QByteArray values = QJsonDocument(big).toJson(QJsonDocument::Compact);
        const QByteArray body = "{\"data\":" + values + ",\"data\":" + values + "}";
        QJsonDocument document;
        QString error;
        ASSERT_FALSE(NetworkReplyReader::parseDocument(body, 1 << 20, &document, &error));
        ASSERT_FALSE(NetworkReplyReader::parseDocument(R"({"a":[1],"a":[2]})", 1 << 20, &document, &error));
    }
#ifdef TARVEX_LEAK_CHECK
    // Without the leak detector (detect_leaks=0) this checks nothing and answers 0.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
