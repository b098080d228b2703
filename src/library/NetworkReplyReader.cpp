/*
 * Checks the body of a server reply, parses it and turns its JSON objects into records under the
 * library's own keys. parseDocument is the gate: size, NUL bytes and the scan for repeated keys
 * and deep nesting come before Qt's parser sees the body. The record functions then take objects
 * of the parsed document, each pairing a table of keys and kinds with readFields. A missing key or
 * a value of the wrong type does not fail there but reads as 0, an empty text or an empty array.
 * Nothing is kept between calls.
 */
#include "library/NetworkReplyReader.h"

#include <QJsonArray>
#include <QSet>

#include <vector>

#include <cmath>
#include <cstring>
#include <limits>

int NetworkReplyReader::readInt(const QJsonValue &value)
{
    // Only a JSON number counts: "5" in quotes gives 0, as do null and a missing key.
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined in C++. 3.0 gives 3, while 3.5 and 1e10 give 0 rather than a rounded or clamped
    // value.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(std::numeric_limits<int>::min()) ||
        d > double(std::numeric_limits<int>::max()))
        return 0;
    return int(d);
}

double NetworkReplyReader::readDouble(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : 0.0;
}

QString NetworkReplyReader::readText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

QByteArray NetworkReplyReader::jsonArrayToDoubles(const QJsonValue &value)
{
    // Null, a missing key or a single number gives no bytes at all, the same result as an empty
    // array.
    if (!value.isArray())
        return QByteArray();
    const QJsonArray array = value.toArray();
    QByteArray bytes(array.size() * int(sizeof(double)), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QJsonValue &element : array) {
        // An element that is not a number keeps its place as 0.0, so positions still match those
        // of the arrays beside it: [1, null, 3] gives 24 bytes holding 1, 0 and 3.
        const double d = readDouble(element);
        std::memcpy(out, &d, sizeof d);
        out += sizeof d;
    }
    return bytes;
}

QByteArray NetworkReplyReader::jsonArrayToInt32s(const QJsonValue &value)
{
    if (!value.isArray())
        return QByteArray();
    const QJsonArray array = value.toArray();
    QByteArray bytes(array.size() * int(sizeof(qint32)), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QJsonValue &element : array) {
        // Unlike readInt, this cuts fractions toward zero and clamps: 7.9 gives 7, -7.9 gives -7
        // and 3e9 gives 2147483647. The NaN test has to stand apart, since NaN fails both range
        // comparisons and would reach the cast.
        const double d = std::trunc(readDouble(element));
        qint32 i = 0;
        if (std::isnan(d))
            i = 0;
        else if (d <= double(std::numeric_limits<qint32>::min()))
            i = std::numeric_limits<qint32>::min();
        else if (d >= double(std::numeric_limits<qint32>::max()))
            i = std::numeric_limits<qint32>::max();
        else
            i = qint32(d);
        std::memcpy(out, &i, sizeof i);
        out += sizeof i;
    }
    return bytes;
}

double NetworkReplyReader::roundTo(double value, int decimals)
{
    // For 0.93456 and 2 decimals, 93.456 rounds to 93 and gives 0.93. std::round takes halves away
    // from zero.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

namespace {

enum Kind { Int, Double, Text, Doubles, Int32s };

// One row of a conversion table: the value under the key server is read as kind and stored under
// the key local. The pointers are not owned; the tables below fill them with string literals.
struct Field
{
    const char *local;
    const char *server;
    Kind kind;
};

// Taking the table by reference lets the compiler supply its length N, so a row can be added
// without changing a count.
template <size_t N> void readFields(const QJsonObject &object, const Field (&fields)[N], QVariantMap &r)
{
    for (const Field &f : fields) {
        // An absent key gives an undefined value, which each reader below turns into its empty
        // result. Every row of the table therefore leaves its key in r.
        const QJsonValue v = object.value(QLatin1String(f.server));
        switch (f.kind) {
        case Int: r[f.local] = NetworkReplyReader::readInt(v); break;
        case Double: r[f.local] = NetworkReplyReader::readDouble(v); break;
        case Text: r[f.local] = NetworkReplyReader::readText(v); break;
        case Doubles: r[f.local] = NetworkReplyReader::jsonArrayToDoubles(v); break;
        case Int32s: r[f.local] = NetworkReplyReader::jsonArrayToInt32s(v); break;
        }
    }
}

} // namespace

QVariantMap NetworkReplyReader::category(const QJsonObject &e)
{
    // JSON keys are case-sensitive: the server's "createDate" here and the "createdate" of
    // downloadedSpectrum are different keys, though both end up under the same local one.
    static const Field fields[] = {{"name", "name", Text},           {"id", "id", Int},
                                   {"description", "description", Text}, {"createdate", "createDate", Text},
                                   {"modifydate", "modifyDate", Text}, {"symbol", "symbol", Text}};
    QVariantMap r;
    readFields(e, fields, r);
    return r;
}

QVariantMap NetworkReplyReader::spectrumSummary(const QJsonObject &e)
{
    // A summary has neither lengths nor arrays, so LibraryRecordEdit::setRecord would load it with
    // empty spectra and no peaks.
    static const Field fields[] = {
        {"id", "id", Int}, {"name", "name", Text}, {"cateid", "cateid", Int}, {"uuid", "uuid", Text}};
    QVariantMap r;
    readFields(e, fields, r);
    return r;
}

QVariantMap NetworkReplyReader::downloadedSpectrum(const QJsonObject &d)
{
    // The server's "wavelength" and "intensity" become the raw "org" arrays, its "ramanshift" and
    // "ramanspec" the processed "pre" ones. The two lengths are the server's own numbers and are
    // not checked against the arrays here; LibraryRecordEdit::readDoubles later takes whichever is
    // smaller.
    static const Field fields[] = {
        {"uuid", "uuid", Text},
        {"createdate", "createdate", Text},
        {"laserlength", "incident_wavelength", Int},
        {"devicename", "model", Text},
        {"serrialnumber", "serialnumber", Text},
        {"name", "name", Text},
        {"laserlevel", "laserpower", Int},
        {"intgrtime", "integrationtime", Int},
        {"orglength", "pixelnumber", Int},
        {"prelength", "ramanlength", Int},
        {"catename", "catename", Text},
        {"cateid", "cateid", Int},
        {"purity", "purity", Int},
        {"weight", "weight", Double},
        {"hsnumber", "hsnumber", Text},
        {"catenumber", "catenumber", Text},
        {"formula", "formula", Text},
        {"modifydate", "modifydate", Text},
        {"storage", "storage", Text},
        {"remark", "remark", Text},
        {"username", "username", Text},
        {"toxicology", "toxicology", Text},
        {"prorerty", "prorerty", Text},
        {"purpose", "purpose", Text},
        {"gpsinfo", "gpsinfo", Text},
        {"id", "id", Int},
        {"average", "average", Int},
        {"materialbatch", "materialbatch", Text},
        {"materialname", "materialname", Text},
        {"materialcode", "materialcode", Text},
        {"batch", "batch", Text},
        {"molecular", "molecular", Text},
        {"casenumber", "casenumber", Text},
        {"casnumber", "casnumber", Text},
        {"inckikey", "inckikey", Text},
        {"property", "property", Text},
        {"reserve1", "reserve1", Text},
        {"reserve2", "reserve2", Text},
        {"reserve3", "reserve3", Text},
        {"comment", "comment", Text},
        {"minPack", "minPack", Text},
        {"orgwavelength", "wavelength", Doubles},
        {"orgintensity", "intensity", Doubles},
        {"prewavelength", "ramanshift", Doubles},
        {"preintensity", "ramanspec", Doubles},
        {"peakshift", "peakshift", Doubles},
        {"peakrshitidx", "peakindex", Int32s},
        {"peakintensity", "peakintensity", Doubles},
    };
    QVariantMap r;
    readFields(d, fields, r);
    return r;
}

QVariantMap NetworkReplyReader::searchRecordSummary(const QJsonObject &e)
{
    static const Field fields[] = {{"id", "id", Int},
                                   {"name", "name", Text},
                                   {"result", "result", Text},
                                   {"corrCoef", "corrCoef", Double},
                                   {"createdate", "createDate", Text}};
    QVariantMap r;
    readFields(e, fields, r);
    // Stays a number, so 0.9 remains 0.9 here, while downloadedSearchRecord gives a text.
    r["corrCoef"] = roundTo(r["corrCoef"].toDouble(), 2);
    return r;
}

QVariantMap NetworkReplyReader::downloadedSearchRecord(const QJsonObject &d)
{
    static const Field fields[] = {
        {"id", "id", Int},
        {"name", "name", Text},
        {"result", "result", Text},
        {"createdate", "createdate", Text},
        {"corrCoef", "corrCoef", Double},
        {"hqiLevel", "requiredHqiLevel", Int},
        {"laserlength", "incident_wavelength", Int},
        {"username", "username", Text},
        {"intgrtime", "integrationtime", Int},
        {"orglength", "pixelnumber", Int},
        {"prelength", "ramanlength", Int},
        {"devicename", "model", Text},
        {"serrialnumber", "serialnumber", Text},
        {"modifydate", "modifydate", Text},
        {"laserlevel", "laserpower", Int},
        {"orgwavelength", "wavelength", Doubles},
        {"orgintensity", "intensity", Doubles},
        {"prewavelength", "ramanshift", Doubles},
        {"preintensity", "ramanspec", Doubles},
    };
    QVariantMap r;
    readFields(d, fields, r);
    // The number is replaced by a text with exactly three decimals: 0.9 becomes "0.900" and
    // 0.93456 becomes "0.935".
    r["corrCoef"] = QString::number(roundTo(r["corrCoef"].toDouble(), 3), 'f', 3);
    return r;
}

QVariantMap NetworkReplyReader::cloudSearchMatch(const QJsonObject &e)
{
    static const Field head[] = {{"name", "name", Text}, {"fcorr", "corrcoef", Double}};
    // Kept apart from head because the name decides whether these are read. The peak indices are
    // stored as doubles here, eight bytes each, unlike the 32-bit ones of downloadedSpectrum, so
    // LibraryRecordEdit::readInt32s does not fit them.
    static const Field arrays[] = {
        {"orgwavelength", "wavelength", Doubles},   {"orgintensity", "intensity", Doubles},
        {"prewavelength", "ramanshift", Doubles},   {"preintensity", "ramanspec", Doubles},
        {"peakshift", "peakshift", Doubles},        {"peakrshitidx", "peakindex", Doubles},
        {"peakintensity", "peakintensity", Doubles}};
    QVariantMap r;
    readFields(e, head, r);
    // The server answers a correlation coefficient (0.9345), the panels show a percentage as
    // the local searches give it (93.45): a score within ±1 is a coefficient.
    if (r.contains("fcorr") && std::abs(r["fcorr"].toDouble()) <= 1.0)
        r["fcorr"] = r["fcorr"].toDouble() * 100.0;
    // The text means "not detected". For such a name the array keys are absent from the record,
    // not present and empty.
    if (!r["name"].toString().contains(QString::fromUtf8("未检出")))
        readFields(e, arrays, r);
    return r;
}

// ---- refusing hostile replies -----------------------------------------------------

namespace {

constexpr int maxNesting = 1024; // as deep as Qt's own parser goes

// Both letter cases are taken, 'a' and 'A' giving 10. The answer -1 cannot be mistaken for a
// digit, as 0 could.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The JSON string starting after its opening quote at i, decoded as the parser
// would (escapes undone); i ends after the closing quote. False when it never closes.
bool scanString(const QByteArray &json, int &i, QString *decoded)
{
    const int size = json.size();
    // The first raw byte not yet decoded. Bytes are gathered into runs up to a quote or a
    // backslash, so a multi-byte UTF-8 character is decoded whole and not byte by byte.
    int runStart = i;
    auto flush = [&](int end) {
        // Without a target the scan just looks for the closing quote, which is enough for strings
        // that are not keys.
        if (!decoded)
            return;
        // QString::fromUtf8 drops a byte-order mark at the start of what it is given, while the
        // parser keeps it as U+FEFF: decoded here without that, two keys Qt takes for one (and then
        // leaks the first one's value of) would look different.
        static const char mark[] = "\xEF\xBB\xBF";
        // A loop, since several marks may follow one another and fromUtf8 would drop the one at
        // the start of whatever is left.
        while (end - runStart >= 3 && memcmp(json.constData() + runStart, mark, 3) == 0) {
            decoded->append(QChar(0xFEFF));
            runStart += 3;
        }
        if (end > runStart)
            decoded->append(QString::fromUtf8(json.constData() + runStart, end - runStart));
    };
    while (i < size) {
        const char c = json.at(i);
        if (c == '"') {
            flush(i);
            ++i;
            return true;
        }
        // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so none of them can
        // pass for a quote or a backslash.
        if (c != '\\') {
            ++i;
            continue;
        }
        // The run before the escape has to be appended first, or the decoded characters would come
        // out of order.
        flush(i);
        if (i + 1 >= size)
            return false;
        const char e = json.at(i + 1);
        // Steps over the backslash and the character after it together, so an escaped quote does
        // not end the string.
        i += 2;
        if (e == 'u') {
            int unit = 0;
            for (int k = 0; k < 4; ++k) {
                const int h = i + k < size ? hexValue(json.at(i + k)) : -1;
                if (h < 0)
                    return false;
                // The highest digit comes first: for 0041 the unit goes 0, 0, 4, 4 * 16 + 1 = 65,
                // which is 'A'.
                unit = unit * 16 + h;
            }
            // A character written as two surrogate escapes is appended in two turns of the outer
            // loop; as QString holds UTF-16, the two units form the pair by themselves.
            i += 4;
            if (decoded)
                decoded->append(QChar(ushort(unit)));
        } else if (decoded) {
            switch (e) {
            case 'b': decoded->append(QChar('\b')); break;
            case 'f': decoded->append(QChar('\f')); break;
            case 'n': decoded->append(QChar('\n')); break;
            case 'r': decoded->append(QChar('\r')); break;
            case 't': decoded->append(QChar('\t')); break;
            // Covers the quote, the backslash and the slash, which stand for themselves. Any other
            // letter is also taken as it is, leaving the verdict on it to the parser.
            default: decoded->append(QChar(e)); break;
            }
        }
        runStart = i;
    }
    return false;
}

// Qt compares a key written without escapes (kept as UTF-8) with one written with escapes
// (kept as UTF-16) by converting the latter to UTF-8, which turns an unpaired surrogate into
// U+FFFD: "\ud800" and a raw U+FFFD are then one key to it, though not to a plain comparison.
// Keys are compared here with unpaired surrogates replaced the same way; that can only find
// more repeats than Qt, never fewer, so a reply Qt would leak on is refused.
QString withPairedSurrogatesOnly(QString key)
{
    for (int k = 0; k < key.size(); ++k) {
        const QChar c = key.at(k);
        // A proper pair is stepped over as one. Otherwise its low half would be looked at alone in
        // the next turn and replaced as if unpaired.
        if (c.isHighSurrogate() && k + 1 < key.size() && key.at(k + 1).isLowSurrogate()) {
            ++k;
            continue;
        }
        if (c.isSurrogate())
            key[k] = QChar(QChar::ReplacementCharacter);
    }
    return key;
}

// One object or array that is still open during the scan. expectKey tells a key from a string
// value: it is true after "{" and after a comma of the object, and false once a key has been read.
// Arrays leave keys empty.
struct Level
{
    bool object = false;
    bool expectKey = false;
    QSet<QString> keys;
};

} // namespace

// Walks the bytes once and answers true when the reply is to be refused. Keys are compared within
// one object: {"a":{"a":1}} passes, {"a":1,"a":2} stops at the second "a". It does not check the
// grammar, so colons are passed over and a "]" may close a "{"; false means just that neither
// reason was found.
bool NetworkReplyReader::findRepeatedKey(const QByteArray &json, QString *key, bool *tooDeep)
{
    // Cleared at the start because true has two meanings: with the flag set it is the nesting,
    // otherwise a repeated key.
    if (tooDeep)
        *tooDeep = false;
    // The open levels are kept on this explicit stack instead of by recursion, so the depth of a
    // reply does not use up the call stack.
    std::vector<Level> levels;
    const int size = json.size();
    int i = 0;
    while (i < size) {
        const char c = json.at(i);
        switch (c) {
        case '"': {
            ++i;
            Level *top = levels.empty() ? nullptr : &levels.back();
            if (top && top->object && top->expectKey) {
                QString name;
                if (!scanString(json, i, &name))
                    return false; // unterminated: the parser refuses it anyway
                name = withPairedSurrogatesOnly(name);
                top->expectKey = false;
                if (top->keys.contains(name)) {
                    if (key)
                        *key = name;
                    return true;
                }
                top->keys.insert(name);
            } else if (!scanString(json, i, nullptr)) {
                return false;
            }
            // scanString has already moved i past the closing quote. The step at the end of the
            // loop would jump over the next byte, which may be the comma that makes a key expected
            // again.
            continue;
        }
        case '{':
        case '[':
            // Tested before the push: 1024 levels may be open at once, and the bracket that would
            // open the 1025th ends the scan.
            if (int(levels.size()) >= maxNesting) {
                if (tooDeep)
                    *tooDeep = true;
                return true;
            }
            levels.push_back(Level());
            levels.back().object = c == '{';
            levels.back().expectKey = c == '{';
            break;
        case '}':
        case ']':
            // A closing bracket with nothing open is passed over, as pop_back on an empty vector
            // is undefined.
            if (!levels.empty())
                levels.pop_back();
            break;
        case ',':
            // In an array a comma is followed by a value, not a key. Commas inside strings do not
            // get here, because scanString consumes each string whole.
            if (!levels.empty() && levels.back().object)
                levels.back().expectKey = true;
            break;
        default:
            break;
        }
        ++i;
    }
    return false;
}

bool NetworkReplyReader::parseDocument(const QByteArray &body, qint64 maxBytes, QJsonDocument *document,
                                       QString *error)
{
    // Every refusal goes through here, so the caller finds an empty document and the reason
    // together, whatever the two held before. Either pointer may be null.
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        if (document)
            *document = QJsonDocument();
        return false;
    };
    // The size comes first because it needs no look at the bytes. A negative maxBytes means no
    // limit, and a body of exactly maxBytes passes.
    if (maxBytes >= 0 && body.size() > maxBytes)
        return refuse(QString("reply of %1 bytes is larger than the limit of %2").arg(body.size()).arg(maxBytes));
    // JSON allows no raw NUL byte anywhere. Qt's parser takes one all the same, and two keys that
    // differ only after a raw NUL are one key to it ("a\0b" and "a\0c"): it then leaks the value it
    // throws away, which no decoding of ours could foresee. Escaped \u0000 is decoded faithfully.
    if (body.contains('\0'))
        return refuse(QString("reply holds a NUL byte at offset %1, which JSON does not allow").arg(body.indexOf('\0')));
    QString repeated;
    bool tooDeep = false;
    // This has to come before fromJson: what a repeated key costs happens inside the parser, too
    // late to be undone by looking at its result.
    if (findRepeatedKey(body, &repeated, &tooDeep)) {
        // The key is text from the reply and may be of any length, so the message quotes its first
        // 64 characters at most.
        return refuse(tooDeep ? QString("reply nested too deeply")
                                        : QString("reply repeats the key \"%1\"").arg(repeated.left(64)));
    }
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || parsed.isNull())
        return refuse(QString("reply is not JSON: %1").arg(parseError.errorString()));
    // The caller's document is filled only after every check has passed, and the error is cleared
    // so that no earlier message remains.
    if (document)
        *document = parsed;
    if (error)
        error->clear();
    return true;
}
