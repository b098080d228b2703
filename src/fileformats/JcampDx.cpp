#include "fileformats/JcampDx.h"

#include "app/RegularFile.h"

#include "app/ReplacementFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <locale.h>

namespace fs = std::filesystem;

namespace {

std::mutex providerLock;
std::function<std::string()> &providerSlot()
{
    static std::function<std::string()> provider;
    return provider;
}

locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// atof in the C locale of the NUL-terminated text at p (length n). The common
// plain decimal number takes the fast exact parser; signs, hexadecimal, white
// space and out-of-range values go to strtod, which defines the result.
double parseNumberAt(const char *p, std::size_t n)
{
    if (n > 0 && p[0] != '+' && !std::isspace(static_cast<unsigned char>(p[0]))) {
        double value = 0;
        const auto result = std::from_chars(p, p + n, value, std::chars_format::general);
        if (result.ec == std::errc() && result.ptr != p && *result.ptr != 'x' && *result.ptr != 'X')
            return value;
    }
    return strtod_l(p, nullptr, cLocale());
}

// wchar_t holds UTF-32 here; file names are UTF-8 bytes.
std::string toUtf8(const std::wstring &text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<unsigned long>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

fs::path toPath(const std::wstring &path)
{
    return fs::u8path(toUtf8(path));
}

// Blanks (space characters only) removed at both ends; a text of blanks only stays as it is.
std::string trimBlanks(const std::string &text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return text;
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Fields between "=": empty fields count, except after a final "="; an empty text has none.
std::vector<std::string> splitAtEquals(const std::string &text)
{
    std::vector<std::string> fields;
    std::istringstream in(text);
    std::string field;
    while (std::getline(in, field, '='))
        fields.push_back(field);
    return fields;
}

std::string localStamp(const std::tm &when, const char *format)
{
    char buffer[20] = {0};
    std::strftime(buffer, sizeof buffer, format, &when);
    return buffer;
}

} // namespace

JcampDx::JcampDx()
    : deltaX(0)
    , xFactor(1)
    , yFactor(1)
{
}

JcampDx::~JcampDx() = default;

// ---- numbers --------------------------------------------------------------------

std::string JcampDx::formatGeneral(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string JcampDx::formatFixed(double value)
{
    // "%f" of a huge value needs up to 309 digits before the point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string JcampDx::formatData(double value)
{
    if (!std::isfinite(value))
        return formatGeneral(value);
    if (value == 0)
        return "0";
    // Ten significant digits, then written out in positional notation: an exponent letter
    // would read as a compressed-form digit ('E' and 'e' are SQZ digits) to many readers.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 9);
    const std::string sci(buffer, result.ptr);
    const auto e = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (sci[i] != '.')
            digits += sci[i];
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(sci.c_str() + e + 1);
    std::string out = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent + 1 >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return out;
}

bool JcampDx::isEvenAxis(const std::vector<double> &xs)
{
    if (xs.size() < 2)
        return true;
    const double first = xs.front();
    const double last = xs.back();
    const double step = (last - first) / static_cast<double>(xs.size() - 1);
    if (!std::isfinite(step) || step == 0)
        return false;
    // Even to the ten digits the file holds: every point lies on the spacing from FIRSTX to
    // LASTX within a milliardth of the axis' magnitude, far inside the half step the X checks
    // of (X++(Y..Y)) allow, so a reader that spaces the points evenly finds the x written.
    const double tolerance = 1e-9 * std::max({std::fabs(first), std::fabs(last), std::fabs(step)});
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double even = first + static_cast<double>(i) * step;
        if (!(std::fabs(xs[i] - even) <= tolerance))
            return false;
    }
    return true;
}

double JcampDx::parseNumber(const std::string &text)
{
    return parseNumberAt(text.c_str(), text.size());
}

// ---- organisation ---------------------------------------------------------------

void JcampDx::setOrganisationNameProvider(std::function<std::string()> provider)
{
    std::lock_guard<std::mutex> guard(providerLock);
    providerSlot() = std::move(provider);
}

std::string JcampDx::organisationName()
{
    std::function<std::string()> provider;
    {
        std::lock_guard<std::mutex> guard(providerLock);
        provider = providerSlot();
    }
    return provider ? provider() : std::string("TarvexPlus");
}

// ---- setters and getters --------------------------------------------------------

void JcampDx::setTitle(const std::string &text) { labels["TITLE"] = text; }
void JcampDx::setVersion(const std::string &text) { labels["JCAMP-DX"] = text; }
void JcampDx::setDataType(const std::string &text) { labels["DATA TYPE"] = text; }
void JcampDx::setOrigin(const std::string &text) { labels["ORIGIN"] = text; }
void JcampDx::setOwner(const std::string &text) { labels["OWNER"] = text; }
void JcampDx::setDate(const std::string &text) { labels["DATE"] = text; }
void JcampDx::setTime(const std::string &text) { labels["TIME"] = text; }
void JcampDx::setResolution(double value) { labels["RESOLUTION"] = formatFixed(value); }
void JcampDx::setDeltaX(double value) { labels["DELTAX"] = formatFixed(value); }
void JcampDx::setXUnits(const std::string &text) { labels["XUNITS"] = text; }
void JcampDx::setYUnits(const std::string &text) { labels["YUNITS"] = text; }
void JcampDx::setXFactor(double value) { labels["XFACTOR"] = formatFixed(value); }
void JcampDx::setYFactor(double value) { labels["YFACTOR"] = formatFixed(value); }
void JcampDx::setNPoints(int count) { labels["NPOINTS"] = std::to_string(count); }
void JcampDx::setXYDataForm(const std::string &text) { labels["XYDATA"] = text; }
void JcampDx::setLabel(const std::string &key, const std::string &value) { freeLabels[key] = value; }
void JcampDx::setSpectrometer(const std::string &text) { labels["SPECTROMETER/DATA SYSTEM"] = text; }

std::string JcampDx::getXUnits() const
{
    const auto it = labels.find("XUNITS");
    return it == labels.end() ? std::string() : it->second;
}

std::string JcampDx::getYUnits() const
{
    const auto it = labels.find("YUNITS");
    return it == labels.end() ? std::string() : it->second;
}

const double *JcampDx::xData() const { return x.data(); }
const double *JcampDx::yData() const { return y.data(); }

bool JcampDx::setXYData(int count, const double *xs, const double *ys)
{
    x.clear();
    y.clear();
    if (count < 0 || (count > 0 && (!xs || !ys)))
        return false;
    x.assign(xs, xs + count);
    y.assign(ys, ys + count);
    return true;
}

bool JcampDx::setXValues(int count, const double *xs)
{
    x.clear();
    if (count < 0 || (count > 0 && !xs))
        return false;
    x.assign(xs, xs + count);
    return true;
}

bool JcampDx::setYValues(int count, const double *ys)
{
    y.clear();
    if (count < 0 || (count > 0 && !ys))
        return false;
    y.assign(ys, ys + count);
    return true;
}

// ---- writer -----------------------------------------------------------------------

void JcampDx::fillDefaults()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    const std::string organisation = organisationName();
    const std::pair<const char *, std::string> defaults[] = {
        {"TITLE", "Untitle"},
        {"JCAMP-DX", "4.24"},
        {"DATA TYPE", "RAMAN SPECTRUM"},
        {"RESOLUTION", "1.000000"},
        {"ORIGIN", organisation},
        {"OWNER", organisation},
        {"DATE", localStamp(local, "%Y-%m-%d")},
        {"TIME", localStamp(local, "%T")},
        {"XFACTOR", "1.000000"},
        {"YFACTOR", "1.000000"},
        {"XUNITS", "1/CM"},
        {"YUNITS", "ABSORBANCE"},
        {"NPOINTS", std::to_string(x.size())},
        {"DELTAX", "0"},
    };
    for (const auto &entry : defaults)
        labels.emplace(entry.first, entry.second);
    // The data system is this program; the excitation is the measurement's own, when it has one.
    if (!labels.count("SPECTROMETER/DATA SYSTEM")) {
        std::string system = "TarvexPlus";
        const auto laser = freeLabels.find("LASERLENGTH");
        const double nm = laser == freeLabels.end() ? 0.0 : parseNumber(laser->second);
        if (std::isfinite(nm) && nm > 0)
            system += " (" + formatGeneral(nm) + " nm excitation)";
        labels["SPECTROMETER/DATA SYSTEM"] = system;
    }
}

bool JcampDx::writeFile(const std::wstring &path)
{
    lastError.clear();
    if (x.empty() || y.empty() || x.size() != y.size()) {
        lastError = "no points to write";
        return false;
    }
    fillDefaults();

    const char *end = "\r\n";
    std::string text;
    text.reserve(512 + x.size() * 24);
    auto line = [&](const std::string &name, const std::string &value) {
        text += "##";
        text += name;
        text += " = ";
        text += value;
        text += end;
    };
    line("TITLE", labels["TITLE"]);
    line("JCAMP-DX", labels["JCAMP-DX"]);
    line("DATA TYPE", labels["DATA TYPE"]);
    line("ORIGIN", labels["ORIGIN"]);
    line("OWNER", labels["OWNER"]);
    line("DATE", labels["DATE"]);
    line("TIME", labels["TIME"]);
    line("SPECTROMETER/DATA SYSTEM", labels["SPECTROMETER/DATA SYSTEM"]);
    line("RESOLUTION", labels["RESOLUTION"]);
    // An even axis is written as (X++(Y..Y)), whose readers place every point from FIRSTX,
    // LASTX and NPOINTS; any other axis (every measured wavelength axis, every Raman axis)
    // as (XY..XY) pairs, which carry each point's own x.
    const bool even = isEvenAxis(x);
    line("DELTAX", x.size() > 1 ? formatData((x.back() - x.front()) / static_cast<double>(x.size() - 1))
                                : labels["DELTAX"]);
    line("XUNITS", labels["XUNITS"]);
    line("YUNITS", labels["YUNITS"]);
    line("XFACTOR", labels["XFACTOR"]);
    line("YFACTOR", labels["YFACTOR"]);
    line("FIRSTX", formatData(x.front()));
    line("LASTX", formatData(x.back()));
    line("NPOINTS", std::to_string(x.size()));
    line("FIRSTY", formatData(y.front()));
    const auto range = std::minmax_element(y.begin(), y.end());
    line("MAXY", formatData(*range.second));
    for (const auto &free : freeLabels)
        line(free.first, free.second);
    line("MINY", formatData(*range.first));
    if (even) {
        // One Y a line, each line opened by its X check, the point's own x.
        line("XYDATA", "(X++(Y..Y))");
        for (std::size_t i = 0; i < x.size(); ++i) {
            text += formatData(x[i]);
            text += ' ';
            text += formatData(y[i]);
            text += end;
        }
    } else {
        line("XYDATA", "(XY..XY)");
        for (std::size_t i = 0; i < x.size(); ++i) {
            text += formatData(x[i]);
            text += ", ";
            text += formatData(y[i]);
            text += end;
        }
    }
    line("END", "");

    return ReplacementFile::writeWhole(toPath(path), text.data(), text.size(), &lastError);
}

// ---- reader -----------------------------------------------------------------------

namespace {

// Label names compare the JCAMP-DX way: blanks, dashes, slashes and underscores
// do not count, and letters compare without case ("## Data-Type" is DATA TYPE).
std::string normalisedLabel(const std::string &name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '-' || c == '/' || c == '_')
            continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The spelling under which a standard label is kept, so callers find "DATA TYPE"
// whether the file wrote "DATATYPE", "Data_Type" or "## DATA TYPE ".
std::string canonicalLabel(const std::string &trimmedName)
{
    static const std::map<std::string, std::string> known = [] {
        std::map<std::string, std::string> names;
        for (const char *name :
             {"TITLE", "JCAMP-DX", "DATA TYPE", "DATA CLASS", "ORIGIN", "OWNER", "DATE", "TIME", "LONG DATE",
              "SPECTROMETER/DATA SYSTEM", "RESOLUTION", "DELTAX", "XUNITS", "YUNITS", "XFACTOR", "YFACTOR", "FIRSTX",
              "LASTX", "NPOINTS", "FIRSTY", "MAXX", "MINX", "MAXY", "MINY", "XYDATA", "XYPOINTS", "PEAK TABLE",
              "BLOCKS", "BLOCK_ID", "END", "LASERLENGTH", "LASERLEVEL", "INTGRTIME", "CATEID"})
            names.emplace(normalisedLabel(name), name);
        return names;
    }();
    const auto it = known.find(normalisedLabel(trimmedName));
    return it == known.end() ? trimmedName : it->second;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A plain (AFFN) number: sign, digits with an optional point, optional exponent.
bool isAffnNumber(const char *p, std::size_t n)
{
    std::size_t i = 0;
    if (i < n && (p[i] == '+' || p[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(p[i])) {
        ++i;
        ++digits;
    }
    if (i < n && p[i] == '.') {
        ++i;
        while (i < n && isDigit(p[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < n && isDigit(p[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

// Characters of the compressed forms: SQZ (@, A-I, a-i), DIF (%, J-R, j-r), DUP (S-Z, s),
// and PAC's sign directly after a digit, which separates two values.
bool looksCompressed(const char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '@' || c == '%' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 's'))
            return true;
        if ((c == '+' || c == '-') && i > 0 && (isDigit(p[i - 1]) || p[i - 1] == '.'))
            return true;
    }
    return false;
}

// "nan", "inf" or "infinity" in any case, with an optional sign: what printf writes
// for a value that is not finite.
bool isNotANumberWord(const char *p, std::size_t n)
{
    if (n > 0 && (*p == '+' || *p == '-')) {
        ++p;
        --n;
    }
    std::string word(p, n);
    for (char &c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "nan" || word == "inf" || word == "infinity";
}

enum class DataForm { XIncrement, XYPairs, Unsupported };

DataForm dataFormOf(const std::string &value)
{
    std::string compact;
    for (char c : value) {
        if (c != ' ' && c != '\t')
            compact += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (compact == "(X++(Y..Y))")
        return DataForm::XIncrement;
    if (compact == "(XY..XY)")
        return DataForm::XYPairs;
    return DataForm::Unsupported;
}

struct Block
{
    DataForm form = DataForm::XIncrement;
    std::string title, xUnits, yUnits, dataType;
    std::size_t labelLine = 0;
    bool haveFirstX = false, haveLastX = false, haveNPoints = false, haveDeltaX = false;
    double firstX = 0, lastX = 0, deltaX = 0;
    std::size_t nPoints = 0;
    // (X++(Y..Y)): xs holds each point's line x until the block is placed, and
    // lineStart marks the first point of each line; no record per line is kept.
    std::vector<double> xs, ys;
    std::vector<bool> lineStart;
    bool oneValueEach = true;
};

// The labels that describe the block being read; they start afresh after each END.
struct BlockLabels
{
    std::string title, xUnits, yUnits, dataType;
    bool haveFirstX = false, haveLastX = false, haveNPoints = false, haveDeltaX = false;
    double firstX = 0, lastX = 0, deltaX = 0;
    std::size_t nPoints = 0;
};

class Reader
{
public:
    Reader(std::map<std::string, std::string> &labels, double &deltaX, double &xFactor, double &yFactor)
        : labels(labels), deltaX(deltaX), xFactor(xFactor), yFactor(yFactor)
    {
    }

    // Only finds the file line number of the point at index point of data block
    // block (from 0), by reading the text again the same way; 0 when not found.
    std::size_t lineOfPoint(const std::string &text, std::size_t block, std::size_t point)
    {
        locateBlock = block;
        locatePoint = point;
        read(text);
        return locatedLine;
    }

    bool read(const std::string &text)
    {
        textSize = text.size();
        source = &text;
        std::size_t pos = 0;
        while (pos < text.size() && error.empty()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::size_t stop = end;
            if (stop > pos && text[stop - 1] == '\r')
                --stop;
            ++lineNumber;
            handleLine(text.data() + pos, stop - pos);
            pos = end + 1;
            if (keepGoing && (lineNumber & 4095) == 0 && !keepGoing(pos, text.size())) {
                error = "read cancelled";
                return false;
            }
        }
        if (locateBlock != std::size_t(-1))
            return false; // only the line was wanted
        if (error.empty())
            closeBlock();
        if (error.empty())
            finish();
        return error.empty();
    }

    std::string error;
    std::vector<double> xs, ys;
    std::vector<JcampDx::Spectrum> spectra;
    std::function<bool(std::size_t, std::size_t)> keepGoing;

private:
    void fail(std::string text)
    {
        if (error.empty())
            error = std::move(text);
    }

    std::string atLine(std::size_t number) const
    {
        return "line " + std::to_string(number) + ": ";
    }

    void handleLine(const char *p, std::size_t n)
    {
        if (n >= 2 && p[0] == '#' && p[1] == '#') {
            handleLabel(std::string(p + 2, n - 2));
            return;
        }
        if (inBlock && readsData)
            handleData(p, n);
    }

    void handleLabel(std::string body)
    {
        const auto comment = body.find("$$");
        if (comment != std::string::npos)
            body.erase(comment);
        const std::vector<std::string> fields = splitAtEquals(body);
        const std::string name = fields.empty() ? body : fields[0];
        const std::string norm = normalisedLabel(name);
        if (norm == "END") {
            closeBlock();
            block = BlockLabels();
            return;
        }
        const std::string key = canonicalLabel(trimBlanks(name));
        if (fields.size() == 2)
            labels.emplace(key, trimBlanks(fields[1]));
        if (fields.size() < 2)
            return;
        const std::string value = trimBlanks(fields[1]);
        if (norm == "TITLE")
            block.title = value;
        else if (norm == "XUNITS")
            block.xUnits = value;
        else if (norm == "YUNITS")
            block.yUnits = value;
        else if (norm == "DATATYPE")
            block.dataType = value;
        if (norm == "XFACTOR" || norm == "YFACTOR") {
            const double factor = JcampDx::parseNumber(value);
            if (!std::isfinite(factor) || factor == 0)
                return fail(atLine(lineNumber) + key + " \"" + value + "\" is not a usable factor");
            (norm == "XFACTOR" ? xFactor : yFactor) = factor;
        } else if (norm == "DELTAX") {
            deltaX = JcampDx::parseNumber(value);
            block.deltaX = deltaX;
            block.haveDeltaX = true;
        } else if (norm == "FIRSTX" || norm == "LASTX") {
            const double number = JcampDx::parseNumber(value);
            if (std::isfinite(number)) {
                (norm == "FIRSTX" ? block.firstX : block.lastX) = number;
                (norm == "FIRSTX" ? block.haveFirstX : block.haveLastX) = true;
            }
        } else if (norm == "NPOINTS") {
            const double count = isAffnNumber(value.data(), value.size()) ? JcampDx::parseNumber(value) : -1;
            if (!(count >= 0 && count <= 1e9 && count == std::floor(count)))
                return fail(atLine(lineNumber) + "NPOINTS \"" + value + "\" is not a point count");
            block.nPoints = static_cast<std::size_t>(count);
            block.haveNPoints = true;
        } else if (norm == "XYDATA" || norm == "XYPOINTS" || norm == "PEAKTABLE") {
            closeBlock();
            if (norm != "PEAKTABLE")
                sawDataLabel = true;
            // A peak table counts only in a file that also holds a spectrum, as before.
            readsData = sawDataLabel;
            inBlock = true;
            current = Block();
            current.form = dataFormOf(value);
            current.labelLine = lineNumber;
            if (block.haveNPoints) {
                // Room for the announced points, within what the rest of the text can hold.
                const std::size_t room = std::min(block.nPoints, textSize / 2 + 1);
                current.xs.reserve(room);
                current.ys.reserve(room);
                if (current.form == DataForm::XIncrement)
                    current.lineStart.reserve(room);
            }
            if (readsData && current.form == DataForm::Unsupported)
                return fail(atLine(lineNumber) + "the data table form \"" + value + "\" is not supported");
        }
    }

    void handleData(const char *p, std::size_t n)
    {
        // Values end at "$$"; blanks, tabs, commas and semicolons separate them.
        std::size_t end = n;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (p[i] == '$' && p[i + 1] == '$') {
                end = i;
                break;
            }
        }
        values.clear();
        std::size_t i = 0;
        while (i < end) {
            while (i < end && (p[i] == ' ' || p[i] == '\t' || p[i] == ',' || p[i] == ';'))
                ++i;
            if (i >= end)
                break;
            const std::size_t begin = i;
            while (i < end && p[i] != ' ' && p[i] != '\t' && p[i] != ',' && p[i] != ';')
                ++i;
            const char *token = p + begin;
            const std::size_t length = i - begin;
            if (!isAffnNumber(token, length)) {
                // "nan" and "inf" are spelt with letters of the compressed forms, but are no compression.
                if (isNotANumberWord(token, length))
                    return fail(atLine(lineNumber) + "\"" + std::string(token, length) +
                                "\" is not a number (NaN or infinity): a spectrum holds finite values only");
                if (looksCompressed(token, length))
                    return fail("compressed JCAMP-DX data is not supported (line " + std::to_string(lineNumber) + ")");
                return fail(atLine(lineNumber) + "\"" + std::string(token, std::min<std::size_t>(length, 40)) +
                            "\" is not a number");
            }
            const char *digits = token[0] == '+' ? token + 1 : token;
            const std::size_t digitCount = token[0] == '+' ? length - 1 : length;
            double value = 0;
            const auto parsed = std::from_chars(digits, digits + digitCount, value, std::chars_format::general);
            if (parsed.ec != std::errc() || parsed.ptr != digits + digitCount) {
                // Out of range for from_chars: strtod decides, as parseNumber does.
                const std::string text(digits, digitCount);
                value = parseNumberAt(text.c_str(), text.size());
            }
            if (!std::isfinite(value))
                return fail(atLine(lineNumber) + "\"" + std::string(digits, digitCount) + "\" is out of range");
            values.push_back(value);
        }
        if (values.empty())
            return;
        if (current.form == DataForm::XYPairs) {
            if (values.size() % 2 != 0)
                return fail(atLine(lineNumber) + "an x value without its y value");
            for (std::size_t k = 0; k < values.size(); k += 2) {
                if (!addPoint(values[k] * xFactor, values[k + 1] * yFactor))
                    return;
            }
            return;
        }
        // (X++(Y..Y)): the line's x, then its values.
        if (values.size() < 2)
            return;
        const double lineX = values[0] * xFactor;
        if (locateBlock == blocks.size() && locatePoint >= current.xs.size()
            && locatePoint < current.xs.size() + values.size() - 1)
            locatedLine = lineNumber;
        current.oneValueEach = current.oneValueEach && values.size() == 2;
        for (std::size_t k = 1; k < values.size(); ++k) {
            current.lineStart.push_back(k == 1);
            if (!addPoint(lineX, values[k] * yFactor))
                return;
        }
    }

    bool addPoint(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            fail(atLine(lineNumber) + "a value is out of range once its factor is applied");
            return false;
        }
        current.xs.push_back(x);
        current.ys.push_back(y);
        return true;
    }

    void closeBlock()
    {
        if (!inBlock)
            return;
        inBlock = false;
        if (!readsData)
            return;
        current.title = block.title;
        current.xUnits = block.xUnits;
        current.yUnits = block.yUnits;
        current.dataType = block.dataType;
        current.haveFirstX = block.haveFirstX;
        current.haveLastX = block.haveLastX;
        current.haveNPoints = block.haveNPoints;
        current.haveDeltaX = block.haveDeltaX;
        current.firstX = block.firstX;
        current.lastX = block.lastX;
        current.nPoints = block.nPoints;
        current.deltaX = block.haveDeltaX ? block.deltaX : deltaX;
        blocks.push_back(std::move(current));
        current = Block();
    }

    // The x values of an (X++(Y..Y)) block: evenly spaced from FIRSTX to LASTX over
    // NPOINTS, the line x only a check; a block whose lines carry one value each and
    // do not follow an even step lists its points with their own x (the program's
    // own files of uneven axes); without those labels the line x and DELTAX.
    bool placeX(Block &b, std::size_t blockIndex, const std::string &where)
    {
        if (b.haveFirstX && b.haveLastX && b.haveNPoints && b.nPoints > 1) {
            const double step = (b.lastX - b.firstX) / static_cast<double>(b.nPoints - 1);
            const double tolerance = std::fabs(step) / 2 * (1 + 1e-9) + 1e-12 * std::max(std::fabs(b.firstX), std::fabs(b.lastX));
            std::size_t off = b.xs.size();
            for (std::size_t i = 0; i < b.xs.size(); ++i) {
                if (!b.lineStart[i])
                    continue;
                const double even = b.firstX + static_cast<double>(i) * step;
                if (!(std::fabs(b.xs[i] - even) <= tolerance)) {
                    off = i;
                    break;
                }
            }
            if (off == b.xs.size()) {
                for (std::size_t i = 0; i < b.xs.size(); ++i)
                    b.xs[i] = b.firstX + static_cast<double>(i) * step;
                return allFinite(b.xs, "the spacing from FIRSTX to LASTX" + where);
            }
            if (b.oneValueEach)
                return true;
            // The line number is wanted only for the message: the text is read again to find it.
            std::map<std::string, std::string> scratchLabels;
            double scratchDeltaX = 0, scratchXFactor = 1, scratchYFactor = 1;
            Reader locator(scratchLabels, scratchDeltaX, scratchXFactor, scratchYFactor);
            const std::size_t number = locator.lineOfPoint(*source, blockIndex, off);
            fail(atLine(number) + "x " + JcampDx::formatGeneral(b.xs[off]) +
                 " is more than half a step off the spacing from FIRSTX to LASTX" + where);
            return false;
        }
        double lineX = 0;
        std::size_t j = 0;
        for (std::size_t i = 0; i < b.xs.size(); ++i) {
            if (b.lineStart[i]) {
                lineX = b.xs[i];
                j = 0;
            }
            b.xs[i] = lineX + static_cast<double>(j++) * b.deltaX;
        }
        return allFinite(b.xs, "DELTAX" + where);
    }

    // Labels of any size are read as given; an axis they would carry past the
    // range of a double (an infinite DELTAX, FIRSTX and LASTX at opposite ends) is
    // refused rather than handed on as values no spectrum can hold.
    bool allFinite(const std::vector<double> &xs, const std::string &source)
    {
        for (double x : xs) {
            if (!std::isfinite(x)) {
                fail("the x values stepped by " + source + " are out of range");
                return false;
            }
        }
        return true;
    }

    void finish()
    {
        if (blocks.empty()) {
            // A LINK (compound) file points at other blocks; none of its own holds a spectrum.
            if (labels.count("BLOCKS") || normalisedLabel(labelOr("DATA TYPE")).find("LINK") != std::string::npos)
                fail("a compound (LINK) file whose blocks hold no spectrum: no XYDATA or XYPOINTS data");
            else
                fail("the file holds no XYDATA or XYPOINTS data");
            return;
        }
        std::size_t total = 0;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            Block &b = blocks[k];
            const std::string name = blocks.size() == 1 ? "file" : "block " + std::to_string(k + 1);
            if (b.xs.empty())
                return fail(name + " holds no points");
            if (b.haveNPoints && b.xs.size() != b.nPoints)
                return fail(name + " holds " + std::to_string(b.xs.size()) + " of " + std::to_string(b.nPoints) +
                            " points");
            if (b.form == DataForm::XIncrement &&
                !placeX(b, k, blocks.size() == 1 ? std::string() : " (" + name + ")"))
                return;
            total += b.xs.size();
        }
        spectra.reserve(blocks.size());
        for (Block &b : blocks) {
            JcampDx::Spectrum one;
            one.title = b.title;
            one.xUnits = b.xUnits.empty() ? labelOr("XUNITS") : b.xUnits;
            one.yUnits = b.yUnits.empty() ? labelOr("YUNITS") : b.yUnits;
            one.dataType = b.dataType.empty() ? labelOr("DATA TYPE") : b.dataType;
            one.ownDataType = b.dataType;
            one.ownYUnits = b.yUnits;
            spectra.push_back(std::move(one));
        }
        if (blocks.size() == 1) {
            spectra.front().x = blocks.front().xs;
            spectra.front().y = blocks.front().ys;
            xs.swap(blocks.front().xs);
            ys.swap(blocks.front().ys);
            return;
        }
        xs.reserve(total);
        ys.reserve(total);
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            Block &b = blocks[k];
            xs.insert(xs.end(), b.xs.begin(), b.xs.end());
            ys.insert(ys.end(), b.ys.begin(), b.ys.end());
            spectra[k].x.swap(b.xs);
            spectra[k].y.swap(b.ys);
        }
    }

    std::string labelOr(const char *key) const
    {
        const auto it = labels.find(key);
        return it == labels.end() ? std::string() : it->second;
    }

    std::map<std::string, std::string> &labels;
    double &deltaX;
    double &xFactor;
    double &yFactor;
    std::size_t lineNumber = 0;
    std::size_t textSize = 0;
    bool inBlock = false;
    bool readsData = false;
    bool sawDataLabel = false;
    BlockLabels block;
    Block current;
    std::vector<Block> blocks;
    std::vector<double> values;
    const std::string *source = nullptr;
    std::size_t locateBlock = std::size_t(-1);
    std::size_t locatePoint = 0;
    std::size_t locatedLine = 0;
};

} // namespace

bool JcampDx::readFile(const std::wstring &path)
{
    lastError.clear();
    const fs::path file = toPath(path);
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        lastError = "the file does not exist";
        return false;
    }
    // A folder, device or pipe holds no spectrum file, and a pipe would never end.
    if (fileKindOf(file.c_str()) != FileKind::Regular) {
        lastError = "not a regular file";
        return false;
    }
    std::ifstream in(file, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        lastError = "the file cannot be opened";
        return false;
    }
    // The text is read straight into its one string (no buffer in between); a
    // file that grew since its size was taken is read on to its end.
    std::string text;
    const auto size = fs::file_size(file, ec);
    std::size_t filled = 0;
    text.resize(ec ? std::size_t(65536) : std::max<std::size_t>(static_cast<std::size_t>(size) + 1, 1));
    for (;;) {
        in.read(&text[filled], static_cast<std::streamsize>(text.size() - filled));
        filled += static_cast<std::size_t>(in.gcount());
        if (!in || in.bad())
            break;
        text.resize(text.size() * 2);
    }
    text.resize(filled);
    if (in.bad()) {
        lastError = "the file cannot be read";
        return false;
    }
    return readText(text);
}

bool JcampDx::readText(const std::string &text)
{
    return readText(text, {});
}

bool JcampDx::readText(const std::string &text, const std::function<bool(std::size_t, std::size_t)> &keepGoing)
{
    lastError.clear();
    // Read into copies, so a file that fails leaves the object as it was.
    std::map<std::string, std::string> newLabels = labels;
    double newDeltaX = deltaX, newXFactor = xFactor, newYFactor = yFactor;
    Reader reader(newLabels, newDeltaX, newXFactor, newYFactor);
    reader.keepGoing = keepGoing;
    if (!reader.read(text)) {
        lastError = reader.error;
        return false;
    }
    labels.swap(newLabels);
    spectra.swap(reader.spectra);
    deltaX = newDeltaX;
    xFactor = newXFactor;
    yFactor = newYFactor;
    if (x.empty() && y.empty()) {
        x.swap(reader.xs);
        y.swap(reader.ys);
    } else {
        x.insert(x.end(), reader.xs.begin(), reader.xs.end());
        y.insert(y.end(), reader.ys.begin(), reader.ys.end());
    }
    // The points are held with their factors applied, so a file written from this
    // object must not apply them a second time.
    for (const char *factor : {"XFACTOR", "YFACTOR"}) {
        const auto it = labels.find(factor);
        if (it != labels.end())
            it->second = formatFixed(1.0);
    }
    return true;
}

const std::string &JcampDx::errorString() const
{
    return lastError;
}
