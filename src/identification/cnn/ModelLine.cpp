/*
 * Splits a model line into tokens and converts them, and appends values in the form the readers
 * take back. Every reader goes through nextToken, which moves one shared position forward, so
 * fields must be read in the order they were written. A failed read has still used up its token.
 */
#include "identification/cnn/ModelLine.h"

#include <charconv>
#include <cmath>

namespace EasyCNN {

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

std::string ModelLine::typeOf(std::string_view line)
{
    ModelLine reader(line);
    const std::string_view token = reader.nextToken();
    return token.empty() ? std::string("unknown") : std::string(token);
}

// Returns a view into the line, not a copy, so the line's text must outlive it. At the end of the
// line the view is empty, which the readers take as failure.
std::string_view ModelLine::nextToken()
{
    while (position < text.size() && isSpace(text[position]))
        ++position;
    const size_t start = position;
    while (position < text.size() && !isSpace(text[position]))
        ++position;
    return text.substr(start, position - start);
}

bool ModelLine::readToken(std::string &token)
{
    const std::string_view t = nextToken();
    token.assign(t);
    return !t.empty();
}

bool ModelLine::readUnsigned(uint32_t &value)
{
    const std::string_view t = nextToken();
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    // The end pointer test refuses a number with a tail: "12x" converts to 12 but stops at the x.
    // By then value is already overwritten, so it must not be used after false.
    return !t.empty() && result.ec == std::errc() && result.ptr == t.data() + t.size();
}

bool ModelLine::readInt(int32_t &value)
{
    const std::string_view t = nextToken();
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && result.ec == std::errc() && result.ptr == t.data() + t.size();
}

bool ModelLine::readFloat(float &value)
{
    const std::string_view t = nextToken();
    if (t.empty())
        return false;
    // from_chars takes no leading '+', which "%g" never writes.
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // from_chars accepts "inf" and "nan" as valid text, hence the separate finite test.
    return result.ec == std::errc() && result.ptr == t.data() + t.size() && std::isfinite(value);
}

bool ModelLine::readFlag(bool &value)
{
    uint32_t number = 0;
    if (!readUnsigned(number) || number > 1)
        return false;
    // Reached only for 0 or 1, so value keeps its old content when the read fails.
    value = number == 1;
    return true;
}

bool ModelLine::readFloats(float *values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!readFloat(values[i]))
            return false;
    }
    return true;
}

bool ModelLine::atEnd()
{
    // Takes a token if one is left, so this belongs after the last field.
    return nextToken().empty();
}

void ModelLine::appendUnsigned(std::string &line, uint64_t value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
    line.push_back(' ');
}

void ModelLine::appendInt(std::string &line, int64_t value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
    line.push_back(' ');
}

void ModelLine::appendFloat(std::string &line, float value)
{
    char buffer[48];
    // The same text as printf's "%g" (six significant digits) in the C locale.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    line.append(buffer, result.ptr);
    line.push_back(' ');
}

void ModelLine::appendFloats(std::string &line, const float *values, size_t count)
{
    // 13 is the longest float text plus its blank: "-1.23457e-05" has 12 characters. Reserving
    // once avoids repeated growth on long weight lists.
    line.reserve(line.size() + count * 13);
    for (size_t i = 0; i < count; ++i)
        appendFloat(line, values[i]);
}

} // namespace EasyCNN
