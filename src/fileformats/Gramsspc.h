#pragma once

#include "fileformats/SpcLayout.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A refusal that Gramsspc raises: writing an old-format file, a unit type out of
// range, first or last X of a file that has no format yet. what() is the text.
class SpcError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One SPC file bound to a caller's local object: opened, its header values read
// and set, its X and Y values read and written, its texts, axis labels and log
// block read and written. Plain C++ on a binary file stream, no Qt.
//
// Refusals come in three kinds: an SpcError carrying the text; a false, null or 0
// result whose text is kept as lastDiagnostic() and handed to the diagnostic sink;
// and the allocation failure, printed to the standard error stream.
//
// Sizes read from a file are never trusted: point, subfile and log sizes are
// checked against the file's size before anything is allocated or read.
// The held main header is in host byte order; 'L' files are big-endian on disk
// in their header words, X array, subfile and log headers and values alike.
class Gramsspc
{
public:
    Gramsspc();
    ~Gramsspc();
    Gramsspc(const Gramsspc &) = delete;
    Gramsspc &operator=(const Gramsspc &) = delete;

    // The main header as held (callers read the point count from it).
    SpcHeader header;

    // ---- file -------------------------------------------------------------------------
    // Binds the object to a file; mode is in, out, app and trunc bits (others dropped),
    // binary is added. With out, a file that is empty or not readable is a new file
    // (true, no format yet). A name that exists and is not a regular file is refused.
    bool open(const std::string &name, std::ios::openmode mode = std::ios::in);
    void close();
    void reset();
    const std::string &fileName() const { return name; }

    // ---- header values ------------------------------------------------------------------
    unsigned getNumPoints();
    unsigned getNumSubfiles() const;
    double getFirstX() const;
    double getLastX() const;
    double getXIncrement();
    int getXType() const;
    int getYType() const;
    int getZType() const;
    void setXType(int code);
    void setYType(int code);
    int setZType(int code);
    void setFirstX(double x);
    void setLastX(double x);
    int getFormat() const { return spcformat; }
    int getFileType() const { return spcfiletype; }
    int getLastCount() const { return lastcount; }
    int getBitSize() const { return spcbitsize; }
    int getXOrder() const { return xorder; }
    const SpcOldHeader &oldHeader() const { return oldheader; }
    const SpcLogHeader &logHeader() const { return logheader; }
    // Exponent of subfile k (from 1), as a signed byte.
    int getFexp(unsigned k);
    // Points of subfile 1 of an X-Y pair file (TXYXYS), from that subfile's own header:
    // such a file keeps no common point count in its main header. 0 for another file
    // type or a header that cannot be read.
    unsigned getXYPairPoints();

    // Where the Y values of subfile k between x1 and x2 lie; all zero when nowhere.
    struct Block
    {
        std::uint64_t offset = 0;
        std::uint64_t bytes = 0;
        std::uint64_t points = 0;
    };
    Block blockIndex(double x1, double x2, unsigned k);
    // Points i0..i1 of subfile k of n points each; all zero when the file cannot place them.
    Block valueBlock(unsigned k, std::uint64_t n, std::int64_t i0, std::int64_t i1);

    // ---- values -------------------------------------------------------------------------
    std::unique_ptr<float[]> getXValues();
    std::unique_ptr<float[]> makeEvenX(float a, float b);
    std::unique_ptr<float[]> getYValues(double x1, double x2, unsigned k);
    std::unique_ptr<float[]> getYValues(unsigned k);
    std::unique_ptr<float[]> getYValues();
    std::unique_ptr<float[]> getYValues(double x1, double x2);
    // Writes a COMMON_XVALS file of one subfile. The caller's arrays are not changed.
    bool putXYValues(unsigned n, const float *x, const float *y);
    // Writes subfile k of a YVALS_ONLY file; k = subfile count + 1 appends one.
    bool putYValues(unsigned n, const float *y, unsigned k = 1, bool reverse = false);
    // Appends a subfile; a log block moves behind it with its bytes unchanged.
    bool addYSubfile(unsigned n, const float *y, bool reverse);

    // ---- texts --------------------------------------------------------------------------
    std::string getComment();
    std::string getSourceText();
    std::string getMethodText();
    std::string getResolutionText();
    std::uint32_t getDate() const;
    void setcommenttext(const std::string &text);
    void setsourcetext(const std::string &text);
    void setmethodtext(const std::string &text);
    void setresolutiontext(const std::string &text);
    void setdate(std::uint32_t packed);

    // ---- axis labels ----------------------------------------------------------------------
    std::string getXLabel();
    std::string getYLabel();
    std::string getZLabel();
    bool setXLabel(const std::string &label);
    bool setYLabel(const std::string &label);
    bool setZLabel(const std::string &label);
    bool usesAxisLabels() const;
    void setUseAxisLabels(bool on);

    // ---- log block ------------------------------------------------------------------------
    bool readlogheader();
    bool writelogheader();
    const std::vector<std::string> &readlogtext();
    std::string getlogtext();
    void addlogtext(const std::string &text);
    void clearlogtext();
    void removelogline(int index);
    void writelogtext();
    void setbinarylog(const char *data, int size);
    std::unique_ptr<char[]> getbinarylog();
    std::uint32_t getbinarylogsize();
    bool reopen();

    // ---- diagnostics ----------------------------------------------------------------------
    // The text of the last refusal that only returned (empty when none yet).
    const std::string &lastDiagnostic() const { return lastDiag; }
    // Where returned refusals are logged besides; the default writes them to std::clog.
    // An empty function logs nothing.
    static void setDiagnosticSink(std::function<void(const std::string &)> sink);

private:
    bool isOpen() const;
    bool isOld() const { return spcformat == SpcOld; }
    bool isBigEndian() const { return spcformat == SpcNewMsb; }
    void diagnose(const std::string &text);
    std::int64_t fileSize();
    bool readAt(std::uint64_t offset, void *buffer, std::uint64_t size);
    bool writeAt(std::uint64_t offset, const void *buffer, std::uint64_t size);
    bool writeHeader();
    bool writeWord(std::uint64_t offset, std::uint32_t value);
    std::uint64_t oldPointCount() const;
    std::uint64_t valueWidth() const { return spcbitsize ? 2 : 4; }
    bool pointsFitFile(std::uint64_t n);
    std::unique_ptr<float[]> evenValues(std::uint64_t n, float first, float last);
    bool scaleValues(const float *in, unsigned n, std::vector<char> &out, int *exponent);
    bool writeSubfile(std::uint64_t position, unsigned index, int exponentByte, const std::vector<char> &values);
    void rebuildLabelArea();
    char *labelArea();
    bool labelAreaPresent() const;
    void writeField(std::uint64_t offset, const char *field, std::size_t width);
    std::uint32_t textSize() const;

    SpcOldHeader oldheader;
    SpcLogHeader logheader;
    int spcformat = 0;
    int spcfiletype = 0;
    int spcbitsize = 0;
    int xorder = 0;
    int lastcount = 0;
    std::fstream file;
    std::string name;
    std::string xlabel;
    std::string ylabel;
    std::string zlabel;
    std::vector<std::string> loglines;
    std::string lastDiag;
};
