#include "fileformats/SpectrumTextRead.h"

#include "fileformats/ImportFileRead.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

namespace {

// The texts keep the translation context of the file services that show them.
QString textReadTr(const char *text)
{
    return QCoreApplication::translate("FileReaderManager", text);
}

struct Span
{
    const char *b = nullptr;
    const char *e = nullptr;
    bool empty() const { return b == e; }
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

Span trimmed(Span s)
{
    while (s.b < s.e && isBlank(*s.b))
        ++s.b;
    while (s.e > s.b && isBlank(s.e[-1]))
        --s.e;
    return s;
}

bool sameWord(const char *b, const char *e, const char *word)
{
    const std::size_t n = std::strlen(word);
    if (std::size_t(e - b) != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = b[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// A number as a C program writes one: a sign, digits with a point, an exponent; or "inf",
// "infinity" or "nan" in any case. The decimal mark is dot, or comma when told.
bool numberForm(const char *b, const char *e, char mark)
{
    if (b < e && (*b == '+' || *b == '-'))
        ++b;
    if (b == e)
        return false;
    if (sameWord(b, e, "inf") || sameWord(b, e, "infinity") || sameWord(b, e, "nan"))
        return true;
    int digits = 0;
    while (b < e && *b >= '0' && *b <= '9') {
        ++b;
        ++digits;
    }
    if (b < e && *b == mark) {
        ++b;
        while (b < e && *b >= '0' && *b <= '9') {
            ++b;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (b < e && (*b == 'e' || *b == 'E')) {
        ++b;
        if (b < e && (*b == '+' || *b == '-'))
            ++b;
        if (b == e || *b < '0' || *b > '9')
            return false;
        while (b < e && *b >= '0' && *b <= '9')
            ++b;
    }
    return b == e;
}

// True when a number of the form above beyond the range of a double is too large (false: too
// small, so it reads as zero). The place of its first significant digit and its exponent say it.
bool beyondLargest(const char *b, const char *e)
{
    if (b < e && (*b == '+' || *b == '-'))
        ++b;
    long long place = 0;
    long long wholeDigits = 0;
    long long zerosAfterPoint = 0;
    bool significant = false;
    bool afterPoint = false;
    for (; b < e && *b != 'e' && *b != 'E'; ++b) {
        if (*b == '.') {
            afterPoint = true;
        } else if (significant) {
            wholeDigits += afterPoint ? 0 : 1;
        } else if (*b != '0') {
            significant = true;
            if (afterPoint)
                place = -(zerosAfterPoint + 1);
            else
                wholeDigits = 1;
        } else if (afterPoint) {
            ++zerosAfterPoint;
        }
    }
    if (wholeDigits > 0)
        place = wholeDigits - 1;
    long long exponent = 0;
    if (b < e) {
        ++b;
        const bool negative = b < e && *b == '-';
        if (b < e && (*b == '+' || *b == '-'))
            ++b;
        for (; b < e; ++b)
            exponent = std::min<long long>(exponent * 10 + (*b - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    return place + exponent > 0;
}

enum class FieldKind { Number, CommaDecimal, Empty, Other };

FieldKind kindOf(Span f, char separator)
{
    if (f.empty())
        return FieldKind::Empty;
    if (numberForm(f.b, f.e, '.'))
        return FieldKind::Number;
    if (separator != ',' && std::memchr(f.b, ',', std::size_t(f.e - f.b)) && numberForm(f.b, f.e, ','))
        return FieldKind::CommaDecimal;
    return FieldKind::Other;
}

// One line taken apart.
struct Line
{
    enum Kind { Blank, Label, Caption, Data } kind = Blank;
    char separator = 0; // '\t', ';', ',' or ' ' (runs of blanks)
    bool commaDecimals = false;
    bool emptyField = false;
    std::vector<Span> fields;
};

void split(Span line, char sep, Line &out)
{
    out.fields.clear();
    out.separator = sep;
    if (sep == ' ') {
        const char *p = line.b;
        while (p < line.e) {
            while (p < line.e && isBlank(*p))
                ++p;
            const char *start = p;
            while (p < line.e && !isBlank(*p))
                ++p;
            if (p > start)
                out.fields.push_back({start, p});
        }
    } else {
        const char *start = line.b;
        for (const char *p = line.b;; ++p) {
            if (p == line.e || *p == sep) {
                out.fields.push_back(trimmed({start, p}));
                if (p == line.e)
                    break;
                start = p + 1;
            }
        }
        // The table writer ends every line with a comma: no field follows it.
        while (!out.fields.empty() && out.fields.back().empty())
            out.fields.pop_back();
    }
    for (Span &f : out.fields) {
        if (f.e - f.b >= 2 && *f.b == '"' && f.e[-1] == '"')
            f = trimmed({f.b + 1, f.e - 1});
    }
}

// The line's fields at sep, and whether they are data or a caption.
void classifyAt(Span line, char sep, Line &out)
{
    out.kind = Line::Blank;
    out.commaDecimals = false;
    out.emptyField = false;
    split(line, sep, out);
    // A line of separators alone (a spreadsheet's empty row) holds nothing.
    if (out.fields.empty())
        return;
    bool anyNumber = false;
    for (const Span &f : out.fields) {
        switch (kindOf(f, out.separator)) {
        case FieldKind::Number: anyNumber = true; break;
        case FieldKind::CommaDecimal:
            anyNumber = true;
            out.commaDecimals = true;
            break;
        case FieldKind::Empty: out.emptyField = true; break;
        case FieldKind::Other: out.kind = Line::Caption; return;
        }
    }
    out.kind = anyNumber ? Line::Data : Line::Caption;
}

void classify(Span raw, Line &out)
{
    // The fields keep their room from line to line.
    out.kind = Line::Blank;
    out.separator = 0;
    out.commaDecimals = false;
    out.emptyField = false;
    out.fields.clear();
    const Span line = trimmed(raw);
    if (line.empty())
        return;
    if (*line.b == '#') {
        out.kind = Line::Label;
        return;
    }
    // Fields at tabs, else semicolons, else commas, else blanks: the first of the line's
    // separators that makes it a line of numbers (a tab beside a comma, "1\t,\t2"), else the
    // first it holds.
    const std::size_t n = std::size_t(line.e - line.b);
    char first = 0;
    for (const char sep : {'\t', ';', ',', ' '}) {
        if (sep != ' ' && !std::memchr(line.b, sep, n))
            continue;
        classifyAt(line, sep, out);
        if (out.kind == Line::Data)
            return;
        if (!first)
            first = sep;
    }
    if (first != ' ')
        classifyAt(line, first, out);
}

QString quoted(Span raw)
{
    const Span s = trimmed(raw);
    QString text = QString::fromUtf8(s.b, int(std::min<std::ptrdiff_t>(s.e - s.b, 200)));
    if (text.size() > 40)
        text = text.left(40) + QChar(0x2026);
    return text;
}

// Why a data line of the wrong form is refused; empty when it is two numbers as read.
QString formRefusal(const Line &line, qint64 number, Span raw)
{
    const QString text = quoted(raw);
    if (line.separator == ';' && line.commaDecimals) {
        return textReadTr(
                   "第 %1 行（“%2”）以分号分隔各列并以逗号作小数点（以德语等区域设置导出的表格）；请以句点作小数点、以逗号分隔 x 和 y 再导出。")
            .arg(number)
            .arg(text);
    }
    if (line.separator == ';')
        return textReadTr("第 %1 行（“%2”）以分号分隔各列；请以逗号、制表符或空格分隔 x 和 y。").arg(number).arg(text);
    if (line.commaDecimals)
        return textReadTr("第 %1 行（“%2”）以逗号作小数点；请以句点作小数点。").arg(number).arg(text);
    if (line.emptyField)
        return textReadTr("第 %1 行（“%2”）有空的数值栏；每行需要 x 和 y 两个数值。").arg(number).arg(text);
    if (line.fields.size() == 1)
        return textReadTr("第 %1 行（“%2”）只有一个数值；每行需要 x 和 y 两个数值。").arg(number).arg(text);
    if (line.fields.size() != 2) {
        return textReadTr("第 %1 行（“%2”）有 %3 列；光谱文件只读两列：x 和 y。")
            .arg(number)
            .arg(text)
            .arg(line.fields.size());
    }
    return QString();
}

// The value of a field of the number form; false when it is beyond the range of a double
// (a value too small to hold reads as zero).
bool valueOf(Span f, double &value)
{
    const char *b = f.b;
    if (b < f.e && *b == '+')
        ++b;
    const std::from_chars_result r = std::from_chars(b, f.e, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        if (beyondLargest(f.b, f.e))
            return false;
        value = *b == '-' ? -0.0 : 0.0;
        return true;
    }
    return r.ec == std::errc() && r.ptr == f.e;
}

// The bytes as UTF-8: UTF-16 (by its byte order mark, or by zero bytes at every other place
// of its first line) is turned into it; false for bytes of no text (zero bytes otherwise).
bool asUtf8(const QByteArray &bytes, QByteArray &utf8, bool &converted)
{
    converted = false;
    int order = 0; // 1: little-endian, 2: big-endian
    int from = 0;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        order = 1;
        from = 2;
    } else if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF) {
        order = 2;
        from = 2;
    } else if (bytes.size() >= 4) {
        const int n = std::min(int(bytes.size()) & ~1, 256);
        int evenZeros = 0, oddZeros = 0;
        for (int i = 0; i < n; i += 2) {
            evenZeros += bytes[i] == 0;
            oddZeros += bytes[i + 1] == 0;
        }
        if (oddZeros * 4 >= n && evenZeros == 0)
            order = 1;
        else if (evenZeros * 4 >= n && oddZeros == 0)
            order = 2;
    }
    if (order == 0) {
        if (std::memchr(bytes.constData(), 0, std::size_t(bytes.size())))
            return false;
        return true;
    }
    const int units = (bytes.size() - from) / 2;
    QString text(units, Qt::Uninitialized);
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + from;
    for (int i = 0; i < units; ++i, p += 2)
        text[i] = QChar(order == 1 ? ushort(p[0] | (p[1] << 8)) : ushort((p[0] << 8) | p[1]));
    utf8 = text.toUtf8();
    converted = true;
    return !utf8.contains('\0');
}

} // namespace

namespace SpectrumTextRead {

bool isDataLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    Line l;
    classify({bytes.constData(), bytes.constData() + bytes.size()}, l);
    return l.kind == Line::Data;
}

QString read(const QByteArray &original, Points &points, const std::atomic<bool> *cancel,
             const std::function<void(int)> &progress)
{
    points = Points();
    QByteArray converted;
    bool wasUtf16 = false;
    if (!asUtf8(original, converted, wasUtf16))
        return textReadTr("文件含有零字节，不是文本文件（CSV、TXT）。");
    const QByteArray &bytes = wasUtf16 ? converted : original;
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        p += 3;
    const char *const start = p;
    // Lines end in LF (CR LF); a file of CR alone ends its lines there.
    const char eol = std::memchr(p, '\n', std::size_t(end - p)) || !std::memchr(p, '\r', std::size_t(end - p)) ? '\n' : '\r';
    constexpr std::ptrdiff_t MaxCaptionBytes = 64 * 1024;
    Line line;
    qint64 number = 0;
    bool data = false;
    while (p < end) {
        const char *stop = static_cast<const char *>(std::memchr(p, eol, std::size_t(end - p)));
        if (!stop)
            stop = end;
        const Span raw{p, stop};
        p = stop + 1;
        ++number;
        if ((number & 4095) == 0) {
            if (cancel && cancel->load())
                return QString();
            if (progress)
                progress(int(qint64(p - start) * 1000 / std::max<qint64>(1, end - start)));
        }
        classify(raw, line);
        if (line.kind == Line::Blank || (line.kind == Line::Label && data))
            continue;
        if (line.kind == Line::Caption || line.kind == Line::Label) {
            if (data) {
                return textReadTr("第 %1 行（“%2”）在数据之中，却不是数值；文件未导入。")
                    .arg(number)
                    .arg(quoted(raw));
            }
            const Span caption = trimmed(raw);
            if (caption.e - caption.b <= MaxCaptionBytes)
                points.captions << QString::fromUtf8(caption.b, int(caption.e - caption.b));
            continue;
        }
        data = true;
        const QString wrong = formRefusal(line, number, raw);
        if (!wrong.isEmpty())
            return wrong;
        double x = 0, y = 0;
        for (int i = 0; i < 2; ++i) {
            const Span f = line.fields[std::size_t(i)];
            if (!valueOf(f, i == 0 ? x : y)) {
                return textReadTr("第 %1 行的“%2”超出数值范围。")
                    .arg(number)
                    .arg(QString::fromUtf8(f.b, int(std::min<std::ptrdiff_t>(f.e - f.b, 40)))
                         + (f.e - f.b > 40 ? QString(QChar(0x2026)) : QString()));
            }
        }
        if (!std::isfinite(x) || !std::isfinite(y))
            return ImportFileRead::nonFiniteText(points.x.size() + 1);
        points.x.append(x);
        points.y.append(y);
    }
    if (points.x.isEmpty())
        return textReadTr("no line holds an x and a y value");
    if (progress)
        progress(1000);
    return QString();
}

} // namespace SpectrumTextRead
