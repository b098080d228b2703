#include "JcampDx.h"

#include "ReplacementFile.h"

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

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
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

struct JcampDx::ReadState
{
    bool dataFlag = false;
    bool deltaXRead = false;
    bool haveFirstX = false, haveLastX = false, haveNPoints = false;
    double firstX = 0, lastX = 0, nPoints = 0;
};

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
}

bool JcampDx::writeFile(const std::wstring &path)
{
    if (x.empty() || y.empty() || x.size() != y.size())
        return false;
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
    line("DATA TYPE", "RAMAN SPECTRUM");
    line("ORIGIN", labels["ORIGIN"]);
    line("OWNER", labels["OWNER"]);
    line("DATE", labels["DATE"]);
    line("TIME", labels["TIME"]);
    line("SPECTROMETER/DATA SYSTEM", "Renishaw Raman System 1000 (514.5 nm excitation)");
    line("RESOLUTION", "1.000000");
    line("DELTAX", labels["DELTAX"]);
    line("XUNITS", labels["XUNITS"]);
    line("YUNITS", labels["YUNITS"]);
    line("XFACTOR", labels["XFACTOR"]);
    line("YFACTOR", labels["YFACTOR"]);
    line("FIRSTX", formatGeneral(x.front()));
    line("LASTX", formatGeneral(x.back()));
    line("NPOINTS", std::to_string(x.size()));
    line("FIRSTY", formatGeneral(y.front()));
    const auto range = std::minmax_element(y.begin(), y.end());
    line("MAXY", formatGeneral(*range.second));
    for (const auto &free : freeLabels)
        line(free.first, free.second);
    line("MINY", formatGeneral(*range.first));
    line("XYDATA", "(X++(Y..Y))");
    for (std::size_t i = 0; i < x.size(); ++i) {
        text += formatGeneral(x[i]);
        text += ' ';
        text += formatGeneral(y[i]);
        text += end;
    }
    line("END", "");

    ReplacementFile target(toPath(path));
    if (!target.prepare())
        return false;
    std::ofstream out(target.workPath(), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    const bool written = out.good();
    out.close();
    if (!written || out.fail())
        return false;
    return target.commit();
}

// ---- reader -----------------------------------------------------------------------

bool JcampDx::readFile(const std::wstring &path)
{
    const fs::path file = toPath(path);
    std::error_code ec;
    if (fs::is_directory(file, ec))
        return false; // a folder opens as a stream but holds no file to read
    std::ifstream in(file, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return false;
    ReadState state;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        readLine(line, state);
    }
    return true;
}

void JcampDx::readLine(const std::string &rawLine, ReadState &state)
{
    if (rawLine.size() < 2 || rawLine[0] != '#' || rawLine[1] != '#') {
        if (state.dataFlag)
            addDataLine(rawLine, state);
        return;
    }
    std::string line = rawLine;
    const auto comment = line.find("$$");
    if (comment != std::string::npos)
        line.erase(comment);
    const std::vector<std::string> fields = splitAtEquals(line.substr(2));
    if (contains(line, "##END")) {
        state.dataFlag = false;
        return;
    }
    if (fields.size() == 2) {
        const std::string key = trimBlanks(fields[0]);
        const std::string value = trimBlanks(fields[1]);
        labels.emplace(key, value);
        // The latest values of the block, for a data step when the file gives no DELTAX.
        if (key == "FIRSTX") {
            state.firstX = parseNumber(value);
            state.haveFirstX = true;
        } else if (key == "LASTX") {
            state.lastX = parseNumber(value);
            state.haveLastX = true;
        } else if (key == "NPOINTS") {
            state.nPoints = parseNumber(value);
            state.haveNPoints = true;
        }
    }
    if (fields.size() >= 2) {
        if (contains(line, "##XFACTOR"))
            xFactor = parseNumber(fields[1]);
        if (contains(line, "##YFACTOR"))
            yFactor = parseNumber(fields[1]);
        if (contains(line, "##DELTAX")) {
            deltaX = parseNumber(fields[1]);
            state.deltaXRead = true;
        }
    }
    if (contains(line, "##XYDATA") || contains(line, "##XYPOINTS") || contains(line, "##PEAK TABLE")) {
        state.dataFlag = true;
        return;
    }
    if (state.dataFlag)
        addDataLine(line, state);
}

void JcampDx::addDataLine(const std::string &line, const ReadState &state)
{
    if (labels.find("XYDATA") == labels.end() && labels.find("XYPOINTS") == labels.end())
        return;
    // Fields are the runs between blanks; each reads as its numeric prefix.
    const std::size_t size = line.size();
    auto nextField = [&](std::size_t from, std::size_t &begin, std::size_t &end) {
        begin = line.find_first_not_of(' ', from);
        if (begin == std::string::npos)
            return false;
        end = line.find(' ', begin);
        if (end == std::string::npos)
            end = size;
        return true;
    };
    auto fieldNumber = [&](std::size_t begin, std::size_t end) {
        // A field never holds a blank, so the number cannot run past it, unless
        // other white space at its start would let the parser skip into the next field.
        if (std::isspace(static_cast<unsigned char>(line[begin])))
            return parseNumber(line.substr(begin, end - begin));
        return parseNumberAt(line.c_str() + begin, end - begin);
    };
    std::size_t begin = 0, end = 0;
    if (!nextField(0, begin, end))
        return;
    // A comment line inside a block ("$$ ...") holds no values.
    if (line.compare(begin, 2, "$$") == 0)
        return;
    std::size_t valueBegin = 0, valueEnd = 0;
    if (!nextField(end, valueBegin, valueEnd))
        return;
    double step = deltaX;
    if (!state.deltaXRead && state.haveFirstX && state.haveLastX && state.haveNPoints && state.nPoints > 1)
        step = (state.lastX - state.firstX) / (state.nPoints - 1);
    const double first = fieldNumber(begin, end) * xFactor;
    std::size_t j = 0;
    do {
        x.push_back(first + static_cast<double>(j++) * step);
        y.push_back(fieldNumber(valueBegin, valueEnd) * yFactor);
    } while (nextField(valueEnd, valueBegin, valueEnd));
}
