#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// One JCAMP-DX 4.24 spectrum file in memory: the points, the standard labels of
// its header and the extra labels of the program. A plain value object without
// Qt: texts are UTF-8 byte strings, paths wide strings. Numbers are written and
// read in the C locale whatever the process locale.
class JcampDx
{
public:
    JcampDx();
    ~JcampDx();

    std::vector<double> x;
    std::vector<double> y;
    // X step between the Y values of one data line (read from DELTAX).
    double deltaX;
    // XFACTOR and YFACTOR as numbers, applied to the data lines read after them.
    double xFactor;
    double yFactor;
    // Standard labels: name without "##" → value.
    std::map<std::string, std::string> labels;
    // Labels of the program (LASERLENGTH, ...), written between MAXY and MINY.
    std::map<std::string, std::string> freeLabels;

    void setTitle(const std::string &text);
    void setVersion(const std::string &text);
    void setDataType(const std::string &text);
    void setOrigin(const std::string &text);
    void setOwner(const std::string &text);
    void setDate(const std::string &text);
    void setTime(const std::string &text);
    // Numbers are kept as "%f" texts (785 → "785.000000").
    void setResolution(double value);
    void setDeltaX(double value);
    void setXUnits(const std::string &text);
    void setYUnits(const std::string &text);
    void setXFactor(double value);
    void setYFactor(double value);
    void setNPoints(int count);
    void setXYDataForm(const std::string &text);
    void setLabel(const std::string &key, const std::string &value);

    // The XUNITS / YUNITS value, empty when absent.
    std::string getXUnits() const;
    std::string getYUnits() const;
    // The stored points; their number is x.size().
    const double *xData() const;
    const double *yData() const;

    // Replaces the points by count values of each array; false (and no points) for a negative count or a missing array.
    bool setXYData(int count, const double *xs, const double *ys);
    bool setXValues(int count, const double *xs);
    bool setYValues(int count, const double *ys);

    // Writes the spectrum (CR LF line ends); false when there is nothing to write
    // or the file could not be written completely. An existing file is replaced
    // only by a complete new one.
    bool writeFile(const std::wstring &path);
    // Adds the labels and points of the file to this object; false only when it cannot be opened.
    bool readFile(const std::wstring &path);

    // The organisation written as ORIGIN and OWNER when no setter gave them.
    // The application installs a provider that reads its setting; without one "TarvexPlus".
    static void setOrganisationNameProvider(std::function<std::string()> provider);
    static std::string organisationName();

    // Number texts in the C locale: "%g" (six significant digits) and "%f".
    static std::string formatGeneral(double value);
    static std::string formatFixed(double value);
    // Like atof in the C locale: the longest numeric prefix after leading white space, 0 when none.
    static double parseNumber(const std::string &text);

private:
    struct ReadState;
    void fillDefaults();
    void readLine(const std::string &line, ReadState &state);
    void addDataLine(const std::string &line, const ReadState &state);
};
