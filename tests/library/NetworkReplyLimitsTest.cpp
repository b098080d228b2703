// Replies a hostile or broken library server may send: too large, a key repeated
// inside one object at any level, nesting deeper than the parser goes. They are
// refused before Qt's JSON parser builds them. The AddressSanitizer build runs
// these with its leak detector on (scripts/test.sh), checking for leaks right
// after the hostile replies.
#include "NetworkReplyReader.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TARVEX_LEAK_CHECK 1
#endif

TEST(NetworkReplyLimits, RepeatedKeysAreRefusedAtAnyLevel)
{
    const struct { const char *why; const char *body; const char *key; } cases[] = {
        {"arrays at the top", R"({"a":[1],"a":[2]})", "a"},
        {"objects at the top", R"({"a":{"x":1},"a":{"y":2}})", "a"},
        {"plain values", R"({"resultCode":1,"resultCode":0})", "resultCode"},
        {"inside an array element", R"({"data":[{"id":1},{"id":2,"wavelength":[1],"wavelength":[2]}]})", "wavelength"},
        {"deep", R"({"a":{"b":{"c":{"d":[],"d":{}}}}})", "d"},
        {"escaped spelling", R"({"ab":[1],"\u0061b":[2]})", "ab"},
        {"escaped quote", R"({"a\"b":1,"a\"b":2})", "a\"b"},
        {"empty key", R"({"":[1],"":[2]})", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QString key;
        EXPECT_TRUE(NetworkReplyReader::findRepeatedKey(c.body, &key));
        EXPECT_EQ(key, QString::fromUtf8(c.key));
        QJsonDocument document;
        QString error;
        EXPECT_FALSE(NetworkReplyReader::parseDocument(c.body, 1 << 20, &document, &error));
        EXPECT_TRUE(document.isNull());
        EXPECT_TRUE(error.startsWith("reply repeats the key")) << error.toStdString();
    }
}

TEST(NetworkReplyLimits, SameKeysInDifferentObjectsAreFine)
{
    const char *bodies[] = {
        R"({"data":[{"id":1,"name":"a"},{"id":2,"name":"b"}],"id":3})",
        R"({"a":"\"a\":1,\"a\":2","b":["a","a"]})",
        R"([{"a":1},{"a":2}])",
        R"({"a":{"a":{"a":1}}})",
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
