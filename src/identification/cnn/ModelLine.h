#pragma once

// Reading and writing the fields of one layer's model-file line: tokens
// separated by white space (blank, tab, carriage return, line feed); numbers
// written in the C locale, floats with six significant digits as "%g" gives them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace EasyCNN {

class ModelLine
{
public:
    explicit ModelLine(std::string_view line) : text(line) {}
    // The first token of a line, or "unknown" when it has none.
    static std::string typeOf(std::string_view line);

    // Each reader takes the next token; false when there is none or it is not
    // wholly a number of that kind (floats must be finite).
    bool readToken(std::string &token);
    bool readUnsigned(uint32_t &value);
    bool readInt(int32_t &value);
    bool readFloat(float &value);
    // "1" or "0".
    bool readFlag(bool &value);
    // count floats into values.
    bool readFloats(float *values, size_t count);
    // True when only white space is left.
    bool atEnd();
    // The most tokens the rest of the line can hold (each takes a character and a
    // separator): a count read from the line is checked against it before room
    // for that many values is made.
    size_t tokensLeftAtMost() const { return (text.size() - position + 1) / 2; }

    // Appends the value and one blank.
    static void appendUnsigned(std::string &line, uint64_t value);
    static void appendInt(std::string &line, int64_t value);
    static void appendFloat(std::string &line, float value);
    static void appendFloats(std::string &line, const float *values, size_t count);

private:
    std::string_view nextToken();
    std::string_view text;
    size_t position = 0;
};

} // namespace EasyCNN
