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
    // X step between the Y values of one data line (read from DELTAX), used when the
    // file gives no FIRSTX, LASTX and NPOINTS.
    double deltaX;
    // XFACTOR and YFACTOR as numbers, applied to the data lines read after them.
    double xFactor;
    double yFactor;
    // Standard labels: name without "##" → value.
    std::map<std::string, std::string> labels;
    // Labels of the program (LASERLENGTH, ...), written between MAXY and MINY.
    std::map<std::string, std::string> freeLabels;

    // One data block of the last file read: its own TITLE (empty when it has none), and the
    // XUNITS, YUNITS and DATA TYPE in force for it (its own, else the file's first).
    struct Spectrum
    {
        std::string title;
        std::string xUnits;
        std::string yUnits;
        std::string dataType;
        // The block's own DATA TYPE and YUNITS, empty when it gives none (a record's name tells
        // blocks apart by them).
        std::string ownDataType;
        std::string ownYUnits;
        std::vector<double> x;
        std::vector<double> y;
    };
    // The data blocks of the last file read, in file order: x and y above hold them one after
    // another, these keep them apart (a LINK file holds a spectrum and its variance, say).
    std::vector<Spectrum> spectra;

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
    // "SPECTROMETER/DATA SYSTEM"; when none is set, the program and the excitation are written.
    void setSpectrometer(const std::string &text);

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
    // only by a complete new one; a target that is not a regular file is refused.
    bool writeFile(const std::wstring &path);
    // Adds the labels and points of the file to this object. False, with the object
    // unchanged and errorString() naming the cause, when the file cannot be read or
    // does not hold a spectrum that reads completely: no points, a point count other
    // than NPOINTS, compressed data (SQZ, DIF, DUP, PAC), a value that is not a number,
    // or an (X++(Y..Y)) line whose x is more than half a step off the even spacing.
    // Label names compare without blanks, dashes, slashes, underscores and case;
    // (X++(Y..Y)) points take their x from FIRSTX, LASTX and NPOINTS when the file gives
    // them. The points are held scaled, so XFACTOR and YFACTOR then read "1.000000".
    bool readFile(const std::wstring &path);
    // The same for the text of a file.
    bool readText(const std::string &text);
    // The same, asking keepGoing (bytes read so far, all bytes) every few thousand lines: false
    // from it ends the read as one that failed ("read cancelled"), the object unchanged.
    bool readText(const std::string &text, const std::function<bool(std::size_t, std::size_t)> &keepGoing);
    // Why the last read or write failed; empty after one that succeeded.
    const std::string &errorString() const;

    // The organisation written as ORIGIN and OWNER when no setter gave them.
    // The application installs a provider that reads its setting; without one "TarvexPlus".
    static void setOrganisationNameProvider(std::function<std::string()> provider);
    static std::string organisationName();

    // Number texts in the C locale: "%g" (six significant digits) and "%f".
    static std::string formatGeneral(double value);
    static std::string formatFixed(double value);
    // A number of the data and of FIRSTX, LASTX, DELTAX, FIRSTY, MAXY and MINY: ten significant
    // digits in positional notation, never an exponent (1E-05 is written 0.00001).
    static std::string formatData(double value);
    // Whether the points of xs lie evenly spaced from the first to the last, as (X++(Y..Y))
    // needs; other axes are written as (XY..XY) pairs.
    static bool isEvenAxis(const std::vector<double> &xs);
    // Like atof in the C locale: the longest numeric prefix after leading white space, 0 when none.
    static double parseNumber(const std::string &text);

private:
    void fillDefaults();

    std::string lastError;
};
