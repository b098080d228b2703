/*
 * Reads and writes Galactic SPC spectrum files through one stream and a copy of the header in
 * memory. open() recognises the format and sets the file type, value width and x order, on which
 * the value readers and writers depend. A new-format file is a 512-byte header, an optional x
 * array shared by the subfiles, then per subfile a 32-byte header and its y values; offsets are
 * computed from the header's counts. The setters change the header in memory, and it reaches the
 * disk when a put method writes it.
 */
#include "fileformats/Gramsspc.h"

#include "app/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <new>
#include <system_error>

namespace {

// One sink shared by all objects. Being a local static, it is built on first use, and the
// reference lets setDiagnosticSink replace it in place.
std::function<void(const std::string &)> &diagnosticSink()
{
    static std::function<void(const std::string &)> sink = [](const std::string &text) {
        std::clog << text << '\n';
    };
    return sink;
}

// printf-style text; integers only, so the locale plays no part.
std::string format(const char *fmt, ...)
{
    // Longer text, for instance with a very long path, is cut to fit and still ends with a zero.
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

std::uint32_t swap32(std::uint32_t v) { return __builtin_bswap32(v); }

// Reverses the bytes of a field of a packed struct in place.
template <typename T> void swapField(T &field)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &field, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&field, bytes, sizeof(T));
}

// Applying it twice restores the original, so it serves both reading and writing. A multi-byte
// field missing here would keep the wrong byte order in 'L' files.
void swapHeader(SpcHeader &h)
{
    swapField(h.fnpts);
    swapField(h.ffirst);
    swapField(h.flast);
    swapField(h.fnsub);
    swapField(h.fdate);
    swapField(h.fpeakpt);
    for (float &v : h.fspare)
        swapField(v);
    swapField(h.flogoff);
    swapField(h.fmods);
    swapField(h.fsampin);
    swapField(h.ffactor);
    swapField(h.fzinc);
    swapField(h.fwplanes);
    swapField(h.fwinc);
}

void swapSubHeader(SpcSubfileHeader &s)
{
    swapField(s.subindx);
    swapField(s.subtime);
    swapField(s.subnext);
    swapField(s.subnois);
    swapField(s.subnpts);
    swapField(s.subscan);
    swapField(s.subwlevel);
}

// Reverses every w-byte group of the buffer.
void swapGroups(char *data, std::uint64_t size, std::uint64_t w)
{
    // A remainder shorter than w at the end is left as it is.
    for (std::uint64_t i = 0; i + w <= size; i += w)
        std::reverse(data + i, data + i + w);
}

// Offsets beyond this are refused rather than risk overflowing the arithmetic.
constexpr std::uint64_t offsetLimit = std::uint64_t(1) << 62;

} // namespace

// An empty function silences the reports, since diagnose() tests the sink before calling it; the
// last text is still kept in lastDiag.
void Gramsspc::setDiagnosticSink(std::function<void(const std::string &)> sink)
{
    diagnosticSink() = std::move(sink);
}

Gramsspc::Gramsspc()
{
    reset();
}

Gramsspc::~Gramsspc()
{
    if (file.is_open())
        file.close();
    reset();
}

void Gramsspc::diagnose(const std::string &text)
{
    lastDiag = text;
    if (diagnosticSink())
        diagnosticSink()(text);
}

// open() sets the name as its last step, so both conditions together mean that it went through.
bool Gramsspc::isOpen() const
{
    return file.is_open() && !name.empty();
}

// The zeroed header matters to the put methods: fnpts == 0 is their sign of a new file that still
// has to be set up. lastDiag is left alone, so the cause of a failed open() outlives the reset.
void Gramsspc::reset()
{
    std::memset(&header, 0, sizeof header);
    std::memset(&oldheader, 0, sizeof oldheader);
    std::memset(&logheader, 0, sizeof logheader);
    spcformat = SpcNoFormat;
    spcfiletype = SpcNoType;
    spcbitsize = 0;
    xorder = SpcXNone;
    name.clear();
    xlabel.clear();
    ylabel.clear();
    zlabel.clear();
    loglines.clear();
}

void Gramsspc::close()
{
    if (file.is_open()) {
        file.close();
        file.clear();
    }
    reset();
}

// Moves the stream position, which does no harm here because readAt and writeAt seek before each
// transfer. Answers -1 when the position cannot be told.
std::int64_t Gramsspc::fileSize()
{
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.clear();
    return end < 0 ? -1 : std::int64_t(end);
}

// All or nothing: a read that ends early answers false, though the buffer may then be partly
// filled. The stream's error flags are cleared on the way in and out, because a flag left from an
// earlier failure would make the next seek fail as well.
bool Gramsspc::readAt(std::uint64_t offset, void *buffer, std::uint64_t size)
{
    if (offset > offsetLimit || size > offsetLimit)
        return false;
    file.clear();
    file.seekg(std::streamoff(offset));
    if (file.fail()) {
        file.clear();
        return false;
    }
    file.read(static_cast<char *>(buffer), std::streamsize(size));
    const bool ok = !file.fail() && std::uint64_t(file.gcount()) == size;
    file.clear();
    return ok;
}

// True means that the stream took the bytes; they may still sit in its buffer, so a disk error can
// show up as late as the next flush.
bool Gramsspc::writeAt(std::uint64_t offset, const void *buffer, std::uint64_t size)
{
    if (offset > offsetLimit || size > offsetLimit)
        return false;
    file.clear();
    file.seekp(std::streamoff(offset));
    if (file.fail()) {
        file.clear();
        return false;
    }
    file.write(static_cast<const char *>(buffer), std::streamsize(size));
    const bool ok = !file.fail();
    file.clear();
    return ok;
}

// Patches one 32-bit header field on disk in the file's byte order, without writing the whole
// header again.
bool Gramsspc::writeWord(std::uint64_t offset, std::uint32_t value)
{
    if (isBigEndian())
        value = swap32(value);
    return writeAt(offset, &value, 4);
}

bool Gramsspc::writeHeader()
{
    // The swap is done on a copy, so the header in memory stays in host byte order for all the
    // other methods.
    SpcHeader disk = header;
    if (isBigEndian())
        swapHeader(disk);
    return writeAt(0, &disk, sizeof disk);
}

// Closes what was open, then tells from the second byte which layout the file has. True means
// either a recognised SPC file or, when opened for writing, a file with no readable version byte,
// which is treated as new. In that case the format stays SpcNoFormat until a put method fills the
// header.
bool Gramsspc::open(const std::string &fname, std::ios::openmode mode)
{
    if (fname.empty())
        return false;
    if (!name.empty() || file.is_open())
        close();

    // Devices, pipes and folders are not spectrum files: reading one could block or
    // never end, and writing one would not store anything.
    const FileKind kind = fileKindOf(fname.c_str());
    if (kind != FileKind::Regular && kind != FileKind::Missing) {
        diagnose(notRegularFileCause(kind));
        return false;
    }

    // Other mode bits, such as ate, are dropped, and binary is forced so that no line-end
    // translation can alter the data.
    const std::ios::openmode kept = mode & (std::ios::in | std::ios::out | std::ios::app | std::ios::trunc);
    file.clear();
    file.open(fname, kept | std::ios::binary);
    if (!file.is_open()) {
        file.clear();
        return false;
    }
    const bool writing = (kept & std::ios::out) != 0;

    // The version byte is read by itself first because it decides which header struct fits: 'M' is
    // the old layout, 'K' the new one with the low byte first, 'L' the new one with the high byte
    // first.
    char version = 0;
    if (!readAt(1, &version, 1)) {
        if (writing) {
            name = fname;
            return true;
        }
        close();
        return false;
    }
    if (version != 'K' && version != 'L' && version != 'M') {
        close();
        if (writing && (kept & (std::ios::trunc | std::ios::app))) {
            name = fname;
            return false;
        }
        diagnose(format("Bad fversn: %x\nFile exists but is not a valid SPC file: %s", unsigned(
                            static_cast<unsigned char>(version)), fname.c_str()));
        return false;
    }

    if (version == 'M') {
        if (!readAt(0, &oldheader, sizeof oldheader)) {
            close();
            return false;
        }
        spcformat = SpcOld;
    } else {
        if (!readAt(0, &header, sizeof header)) {
            close();
            return false;
        }
        spcformat = version == 'K' ? SpcNewLsb : SpcNewMsb;
        // From here on the header is in host order; the x order and file type below are worked out
        // from the swapped values.
        if (spcformat == SpcNewMsb)
            swapHeader(header);
    }

    spcfiletype = YVALS_ONLY;
    if (!isOld())
        spcfiletype = spcFileTypeOfFlags(header.ftflgs);
    // 1 stands for 16-bit y values, 0 for 32-bit ones.
    spcbitsize = ((isOld() ? oldheader.oftflgs : header.ftflgs) & SpcFlag::Short16) ? 1 : 0;

    if (isOld()) {
        const float first = oldheader.ofirst, last = oldheader.olast;
        xorder = last > first ? SpcXIncreasing : (first > last ? SpcXDecreasing : SpcXNone);
    } else {
        const double first = header.ffirst, last = header.flast;
        xorder = last > first ? SpcXIncreasing : (first > last ? SpcXDecreasing : SpcXNone);
    }
    // Equal or non-numeric ends leave no step between points, so the x values could not be worked
    // out. Only a new-format file that stores its own x array can do without the ends.
    if (xorder == SpcXNone && (isOld() || !(header.ftflgs & SpcFlag::XArray))) {
        const bool old = isOld();
        close();
        if (writing && (kept & (std::ios::trunc | std::ios::app))) {
            name = fname;
            return false;
        }
        diagnose(format(old ? "Corrupt SPC file in old format: %s" : "Corrupt SPC file: %s", fname.c_str()));
        return false;
    }
    name = fname;
    return true;
}

// ---- header values ----------------------------------------------------------------------

std::uint64_t Gramsspc::oldPointCount() const
{
    // The old header keeps the count as a float. The negated comparison also turns away NaN, and
    // the upper bound of 2^32 keeps the result within 32 bits, so getNumPoints can narrow it.
    const float n = oldheader.onpts;
    if (!(n >= 1.0f) || n >= 4294967296.0f)
        return 0;
    return std::uint64_t(n);
}

// An XY pairs file has no common count, hence the 0; getXYPairPoints reads the count of its first
// subfile.
unsigned Gramsspc::getNumPoints()
{
    if (spcfiletype == TXYXYS) {
        diagnose(format("Method called on a TXYXYS (XY Pairs) file.\n  Filename: %s", name.c_str()));
        return 0;
    }
    if (spcformat == SpcNewLsb || spcformat == SpcNewMsb)
        return header.fnpts;
    if (isOld())
        return unsigned(oldPointCount());
    return 0;
}

unsigned Gramsspc::getNumSubfiles() const
{
    // An old file answers 0 here, although getYValues accepts k = 1 for it. A loop over this count
    // would therefore skip an old file's spectrum.
    return isOld() ? 0 : header.fnsub;
}

// Throws as long as there is no format, which includes a newly created file before its first put.
double Gramsspc::getFirstX() const
{
    if (spcformat == SpcNoFormat)
        throw SpcError(format("Unexpected spc format: %d", spcformat));
    return isOld() ? double(oldheader.ofirst) : header.ffirst;
}

double Gramsspc::getLastX() const
{
    if (spcformat == SpcNoFormat)
        throw SpcError(format("Unexpected spc format: %d", spcformat));
    return isOld() ? double(oldheader.olast) : header.flast;
}

double Gramsspc::getXIncrement()
{
    if (spcfiletype != YVALS_ONLY) {
        diagnose(format("Method called on a non YVALS_ONLY type file.\n  Filename: %s", name.c_str()));
        return 0.0;
    }
    if (isOld())
        return (double(oldheader.olast) - double(oldheader.ofirst)) / (double(oldPointCount()) - 1.0);
    // n points span n - 1 steps: 101 points from 0 to 100 are 1.0 apart.
    return (header.flast - header.ffirst) / (double(header.fnpts) - 1.0);
}

int Gramsspc::getXType() const
{
    if (spcformat == SpcNoFormat)
        return 0;
    return isOld() ? oldheader.oxtype : header.fxtype;
}

int Gramsspc::getYType() const
{
    if (spcformat == SpcNoFormat)
        return 0;
    return isOld() ? oldheader.oytype : header.fytype;
}

int Gramsspc::getZType() const
{
    if (spcformat == SpcNoFormat)
        return 0;
    // The old header has no field of its own for the z type; it shares oyear, from bit 12 upwards.
    return isOld() ? (oldheader.oyear >> 12) : header.fztype;
}

// Codes 23 to 254 throw and leave the header as it was, while 255 is let through.
void Gramsspc::setXType(int code)
{
    if (isOld())
        throw SpcError("Attempting to alter an old format file");
    if (code >= 23 && code <= 254)
        throw SpcError(format("XTYPE out of range: %d", code));
    header.fxtype = std::uint8_t(code & 0xFF);
}

// The allowed codes have a gap: up to 11, then 128 to 130.
void Gramsspc::setYType(int code)
{
    if (isOld())
        throw SpcError("Attempting to alter an old format file");
    if ((code >= 12 && code <= 127) || code >= 131)
        throw SpcError(format("YTYPE out of range: %d", code));
    header.fytype = std::uint8_t(code & 0xFF);
}

int Gramsspc::setZType(int code)
{
    if (isOld())
        throw SpcError("Attempting to alter an old format file");
    if (code >= 23 && code <= 254)
        throw SpcError(format("ZTYPE out of range: %d", code));
    header.fztype = std::uint8_t(code & 0xFF);
    return code;
}

// Set both ends before putYValues: it keeps them if they differ, but replaces them if they are
// equal. putXYValues overwrites them with the first and last x in any case.
void Gramsspc::setFirstX(double x)
{
    if (isOld()) {
        diagnose(format("Attempt to set first X value on an old format file: %s", name.c_str()));
        return;
    }
    header.ffirst = x;
}

void Gramsspc::setLastX(double x)
{
    if (isOld()) {
        diagnose(format("Attempt to set last X value on an old format file: %s", name.c_str()));
        return;
    }
    header.flast = x;
}

// Reads the exponent from the header of subfile k, counted from 1. XY pairs files and failed reads
// answer 0.
int Gramsspc::getFexp(unsigned k)
{
    const std::uint64_t n = header.fnpts;
    const std::uint64_t w = (header.ftflgs & SpcFlag::Short16) ? 2 : 4;
    const std::uint64_t xBytes = (header.ftflgs & SpcFlag::XArray) ? 4 * n : 0;
    if (header.ftflgs & SpcFlag::XYPairs)
        return 0;
    // Each earlier subfile takes 32 + w * n bytes. With 100 points of 4 bytes and no x array, the
    // header of subfile 3 is at 512 + 2 * 432 = 1376.
    const std::uint64_t index = 512 + xBytes + (k > 0 ? std::uint64_t(k) - 1 : 0) * (32 + w * n);
    SpcSubfileHeader sub;
    if (k == 0 || std::uint64_t(k) > offsetLimit / (32 + w * n) || !readAt(index, &sub, sizeof sub)) {
        diagnose(format("Error reading in subheader in Gramsspc::getFexp()\nxDatInc: %i\ndataInc: %i\nFilenum: "
                        "%i\nhdrIndx: %i\nnpts: %i",
                        int(xBytes), int(w * n), int(k), int(index), int(n)));
        return 0;
    }
    // A single byte, so it needs no swap even in a big-endian file.
    return sub.subexp;
}

unsigned Gramsspc::getXYPairPoints()
{
    if (isOld() || spcfiletype != TXYXYS)
        return 0;
    // The first subfile header follows the main header directly.
    SpcSubfileHeader sub;
    if (!readAt(512, &sub, sizeof sub))
        return 0;
    // subnpts has several bytes and is in file order until swapped.
    if (spcformat == SpcNewMsb)
        swapSubHeader(sub);
    return sub.subnpts;
}

// Turns an x range into an inclusive range of point indexes and lets valueBlock turn that into a
// place in the file. The points are taken as evenly spaced between the header's two ends, also
// when the file stores its own x array. A block with 0 points means that nothing was selected.
Gramsspc::Block Gramsspc::blockIndex(double x1, double x2, unsigned k)
{
    Block none;
    std::uint64_t n;
    double first, last;
    if (isOld()) {
        n = oldPointCount();
        if (k > 1 || n == 0)
            return none;
        first = oldheader.ofirst;
        last = oldheader.olast;
    } else {
        n = header.fnpts;
        if (k > header.fnsub || n == 0)
            return none;
        first = header.ffirst;
        last = header.flast;
    }
    if (k == 0 || !std::isfinite(first) || !std::isfinite(last))
        return none;
    // A spectrum of one point has no step: the point is in a range that holds its x.
    if (n == 1) {
        if (!(std::min(x1, x2) <= first && first <= std::max(x1, x2)))
            return none;
        return valueBlock(k, n, 0, 0);
    }
    if (first == last)
        return none;
    const double inc = (last - first) / (double(n) - 1.0);
    // Makes the range run the same way as the file's x values, so that start comes before end in
    // file order. getYValues puts the caller's direction back afterwards.
    if ((x2 - x1 < 0 && inc > 0) || (x2 - x1 > 0 && inc < 0))
        std::swap(x1, x2);
    double start, end;
    // Clips the range to the ends of the spectrum; which of min and max applies depends on the
    // direction of x.
    if (inc > 0) {
        start = std::max(first, x1);
        end = std::min(last, x2);
    } else {
        start = std::min(first, x1);
        end = std::max(last, x2);
    }
    const double f0 = (start - first) / inc;
    const double f1 = (end - first) / inc;
    // Quotients outside the point range (or not numbers) select nothing; checked before
    // the conversion to an integer, which would be undefined for them.
    if (!(f0 > -1.0) || !(f0 < double(n)) || std::isnan(f1))
        return none;
    // Truncation takes the point at or before the start. With 101 points from 0 to 100, the range
    // 10.5 to 20 gives the indexes 10 to 20, thus 11 points.
    const std::int64_t i0 = std::int64_t(std::trunc(f0));
    std::int64_t i1;
    // The last index is set directly: rounding could leave the quotient just below n - 1, and
    // truncating it would lose the last point.
    if (end == last)
        i1 = std::int64_t(n) - 1;
    else if (f1 > -1.0 && f1 < double(n))
        i1 = std::int64_t(std::trunc(f1));
    else
        return none;
    if (i0 < 0 || i1 < 0 || i0 > i1 || std::uint64_t(i1) > n - 1)
        return none;
    return valueBlock(k, n, i0, i1);
}

Gramsspc::Block Gramsspc::valueBlock(unsigned k, std::uint64_t n, std::int64_t i0, std::int64_t i1)
{
    Block none;
    const std::uint64_t w = valueWidth();
    const std::uint64_t xBytes = (!isOld() && (header.ftflgs & SpcFlag::XArray)) ? 4 * n : 0;
    // Old files: subfile 1's header is the last 32 bytes of the 256-byte header, so
    // its values start at byte 256.
    const std::uint64_t h = isOld() ? 256 - 32 : 512;
    // Tested by division, so that a huge k cannot overflow the product in the offset below.
    if (std::uint64_t(k) > offsetLimit / (32 + w * n + 1))
        return none;
    Block b;
    // k subfile headers and k - 1 full value blocks lie before the values of subfile k. For a new
    // file with n = 100, w = 4, k = 2 and i0 = 10 this is 512 + 64 + 4 * 110 = 1016.
    b.offset = h + xBytes + 32 * std::uint64_t(k) + w * ((std::uint64_t(k) - 1) * n + std::uint64_t(i0));
    b.points = std::uint64_t(i1 - i0 + 1);
    b.bytes = b.points * w;
    return b;
}

// ---- values ----------------------------------------------------------------------------

bool Gramsspc::pointsFitFile(std::uint64_t n)
{
    // Keeps a damaged point count from asking for an enormous buffer: the first subfile's values
    // must fit in the file. The limit on n is tested before the multiplication so that it cannot
    // overflow.
    const std::int64_t size = fileSize();
    const std::uint64_t h = isOld() ? 256 : 512 + 32;
    return size >= 0 && n <= offsetLimit / 8 && h + valueWidth() * n <= std::uint64_t(size);
}

std::unique_ptr<float[]> Gramsspc::evenValues(std::uint64_t n, float first, float last)
{
    // n must be at least 2, which the callers check; 1 would divide by zero.
    const float step = (last - first) / float(n - 1);
    std::unique_ptr<float[]> values(new (std::nothrow) float[n]);
    if (!values) {
        std::cerr << "Problems allocating memory for <rawdata>\n";
        return nullptr;
    }
    // Each value is computed from its index, not by adding up steps, so rounding errors do not
    // build up. From 0 to 10 with 5 points the step is 2.5 and the values are 0, 2.5, 5, 7.5 and
    // 10.
    for (std::uint64_t i = 0; i < n; ++i)
        values[i] = float(double(first) + double(i) * double(step));
    return values;
}

// Computes the x values when the file holds y values alone, and reads the stored array when the
// subfiles share one. Other file types give null, as do fewer than 2 points for computed values.
std::unique_ptr<float[]> Gramsspc::getXValues()
{
    if (!isOpen())
        return nullptr;
    if (spcfiletype == YVALS_ONLY) {
        const std::uint64_t n = isOld() ? oldPointCount() : header.fnpts;
        if (n < 2)
            return nullptr;
        if (!pointsFitFile(n)) {
            diagnose(format("Point count exceeds the file size: %s", name.c_str()));
            return nullptr;
        }
        const float first = isOld() ? oldheader.ofirst : float(header.ffirst);
        const float last = isOld() ? oldheader.olast : float(header.flast);
        return evenValues(n, first, last);
    }
    if (spcfiletype == COMMON_XVALS) {
        const std::uint64_t n = header.fnpts;
        if (n == 0)
            return nullptr;
        const std::uint64_t bytes = 4 * n;
        const std::int64_t size = fileSize();
        // Compared with the file size before allocating, so that a wrong count cannot demand
        // memory for data that is not there.
        if (size < 0 || 512 + bytes > std::uint64_t(size)) {
            diagnose(format("Problems retrieving the X data:\noffset: %ul\n  block size: %ul", 512u, unsigned(bytes)));
            return nullptr;
        }
        std::unique_ptr<float[]> values(new (std::nothrow) float[n]);
        if (!values) {
            std::cerr << "Problems allocating memory for <rawdata>\n";
            return nullptr;
        }
        if (!readAt(512, values.get(), bytes)) {
            diagnose(format("Problems retrieving the X data:\noffset: %ul\n  block size: %ul", 512u, unsigned(bytes)));
            return nullptr;
        }
        if (isBigEndian())
            swapGroups(reinterpret_cast<char *>(values.get()), bytes, 4);
        return values;
    }
    return nullptr;
}

// Uses the file's point count but the caller's ends; neither the header nor the file changes.
std::unique_ptr<float[]> Gramsspc::makeEvenX(float a, float b)
{
    if (spcfiletype == TXYXYS) {
        diagnose(format("Method called on a TXYXYS (XY Pairs) file.\n  Filename: %s", name.c_str()));
        return nullptr;
    }
    if (spcformat == SpcNoFormat) {
        diagnose(format("Unexpected spc format: %d", spcformat));
        return nullptr;
    }
    const std::uint64_t n = isOld() ? oldPointCount() : header.fnpts;
    if (n < 2)
        return nullptr;
    if (!pointsFitFile(n)) {
        diagnose(format("Point count exceeds the file size: %s", name.c_str()));
        return nullptr;
    }
    return evenValues(n, a, b);
}

// Finds the block for the range, reads it raw, brings it into host byte order, scales it by the
// exponent and finally turns it into the caller's direction. lastcount tells how many values came
// back; it is set to 0 first, so it stays 0 on every failure.
std::unique_ptr<float[]> Gramsspc::getYValues(double x1, double x2, unsigned k)
{
    lastcount = 0;
    if (!isOpen())
        return nullptr;
    if (spcfiletype == TXYXYS)
        return nullptr;
    if (spcfiletype != YVALS_ONLY && spcfiletype != COMMON_XVALS) {
        diagnose(format("Unexpected SPC file type: %d", spcfiletype));
        return nullptr;
    }
    if (k == 0 || (isOld() ? k > 1 : k > header.fnsub)) {
        diagnose(format("Invalid filenum: %i\nFilename: %s", int(k), name.c_str()));
        return nullptr;
    }
    const Block block = blockIndex(x1, x2, k);
    if (block.points == 0) {
        diagnose("blkindex == -1 in file: " + name);
        return nullptr;
    }
    const std::int64_t size = fileSize();
    // raw is allocated only if the block lies wholly inside the file; a block that does not fit is
    // reported below like a failed read.
    const bool fits = size >= 0 && block.offset + block.bytes <= std::uint64_t(size);
    std::unique_ptr<char[]> raw(fits ? new (std::nothrow) char[block.bytes] : nullptr);
    if (fits && !raw) {
        std::cerr << "Problems allocating memory for <rawdata>\n";
        return nullptr;
    }
    if (!fits || !readAt(block.offset, raw.get(), block.bytes)) {
        diagnose(format("Problems retrieving the Y data:\noffset: %ul\n  block size: %ul", unsigned(block.offset),
                        unsigned(block.bytes)));
        return nullptr;
    }
    const std::uint64_t w = valueWidth();
    if (isBigEndian())
        swapGroups(raw.get(), block.bytes, w);
    else if (isOld() && w == 4) {
        // Old files store a 32-bit value with its high 16-bit half first, each half having its low
        // byte first. Bytes b0 b1 b2 b3 become b2 b3 b0 b1.
        for (std::uint64_t i = 0; i + 4 <= block.bytes; i += 4) {
            std::swap(raw[i], raw[i + 2]);
            std::swap(raw[i + 1], raw[i + 3]);
        }
    }
    // With several subfiles each has its own exponent in its subfile header; a single one uses the
    // main header's.
    int e;
    if (isOld())
        e = oldheader.oexp;
    else if (header.fnsub > 1)
        e = getFexp(k);
    else
        e = header.fexp;

    const std::uint64_t n = block.points;
    std::unique_ptr<float[]> values(new (std::nothrow) float[n]);
    if (!values)
        return nullptr;
    if (w == 2) {
        // An integer v stands for v * 2^(e - 16). With e = 2, the stored 16384 gives 16384 / 2^14
        // = 1.0.
        const float factor = float(1.0 / std::ldexp(1.0, 16 - e));
        for (std::uint64_t i = 0; i < n; ++i) {
            std::int16_t v;
            std::memcpy(&v, raw.get() + 2 * i, 2);
            values[i] = float(v) * factor;
        }
    } else if (e == -128) {
        // Exponent -128 marks values already stored as floats, so they are copied without scaling.
        // This holds for 4-byte values alone; 2-byte ones are scaled above whatever the exponent.
        std::memcpy(values.get(), raw.get(), 4 * n);
    } else {
        // The same rule with 32 bits: for e = 1 the stored 2^30 gives 2^30 / 2^31 = 0.5.
        const float factor = float(1.0 / std::ldexp(1.0, 32 - e));
        for (std::uint64_t i = 0; i < n; ++i) {
            std::int32_t v;
            std::memcpy(&v, raw.get() + 4 * i, 4);
            values[i] = float(v) * factor;
        }
    }
    // The values were read in file order; they are reversed when the caller's range runs against
    // the file's x direction, so the first value belongs to the x1 end.
    if ((x2 - x1 > 0 && xorder == SpcXDecreasing) || (x2 - x1 < 0 && xorder == SpcXIncreasing))
        std::reverse(values.get(), values.get() + n);
    lastcount = int(std::min<std::uint64_t>(n, std::numeric_limits<int>::max()));
    return values;
}

std::unique_ptr<float[]> Gramsspc::getYValues(unsigned k)
{
    // Checked here because getFirstX would throw for a file without a format.
    if (spcformat == SpcNoFormat) {
        lastcount = 0;
        diagnose("Invalid access to a newly created file.");
        return nullptr;
    }
    return getYValues(getFirstX(), getLastX(), k);
}

std::unique_ptr<float[]> Gramsspc::getYValues()
{
    return getYValues(1u);
}

std::unique_ptr<float[]> Gramsspc::getYValues(double x1, double x2)
{
    return getYValues(x1, x2, 1u);
}

// Converts floats to integers that share one exponent, the reverse of the scaling in getYValues.
// The output is in host byte order, so the caller swaps it. On false, neither out nor *exponent
// has been touched. If there is no value above zero in size, the exponent stays 0.
bool Gramsspc::scaleValues(const float *in, unsigned n, std::vector<char> &out, int *exponent)
{
    float m = 0.0f;
    for (unsigned i = 0; i < n; ++i)
        m = std::max(m, std::fabs(in[i])); // NaN never wins the comparison
    int e = 0;
    if (m > 0.0f) {
        // An infinite value has no usable exponent, so the whole set is refused.
        if (!std::isfinite(m))
            return false;
        // The smallest e with 2^e > m.
        e = std::ilogb(m) + 1;
        // One more than the smallest e leaves room for the sign bit. For m = 5, e goes from 3 to 4
        // and 5 * 2^28 = 1342177280 fits in 32 signed bits, while 5 * 2^29 would not. The floor of
        // -127 keeps clear of -128, the mark for floats.
        e = e + 1 > -127 ? e + 1 : -127;
        // The exponent is stored in one signed byte, so values of 2^126 and more are refused.
        if (e > 127)
            return false;
    }
    *exponent = e;
    const std::uint64_t w = valueWidth();
    out.resize(w * n);
    if (w == 4) {
        const float factor = float(std::ldexp(1.0, 32 - e));
        for (unsigned i = 0; i < n; ++i) {
            const float p = in[i] * factor;
            // NaN is stored as 0, since converting it to an integer is undefined.
            const std::int32_t v = std::isnan(p) ? 0 : std::int32_t(std::trunc(p));
            std::memcpy(out.data() + 4 * i, &v, 4);
        }
    } else {
        const float factor = float(std::ldexp(1.0, 16 - e));
        for (unsigned i = 0; i < n; ++i) {
            const float p = in[i] * factor;
            const std::int16_t v = std::isnan(p) ? 0 : std::int16_t(std::int32_t(std::trunc(p)));
            std::memcpy(out.data() + 2 * i, &v, 2);
        }
    }
    return true;
}

// Writes the subfile header and its values as one block. The values must already be in file byte
// order; the header is swapped here.
bool Gramsspc::writeSubfile(std::uint64_t position, unsigned index, int exponentByte,
                            const std::vector<char> &values)
{
    SpcSubfileHeader sub;
    std::memset(&sub, 0, sizeof sub);
    sub.subexp = std::int8_t(exponentByte);
    sub.subindx = std::uint16_t(index);
    sub.subscan = 1;
    std::vector<char> block(sizeof sub + values.size());
    if (isBigEndian())
        swapSubHeader(sub);
    std::memcpy(block.data(), &sub, sizeof sub);
    if (!values.empty())
        std::memcpy(block.data() + sizeof sub, values.data(), values.size());
    if (!writeAt(position, block.data(), block.size()))
        return false;
    // Forces buffered bytes out, so that a write error shows up in this call's result and not in a
    // later one.
    file.flush();
    const bool ok = !file.fail();
    file.clear();
    return ok;
}

// Writes a spectrum with its own x array: main header, x values, then the only subfile. The header
// in memory is changed before the first write, so after a failure it may differ from what is on
// disk.
bool Gramsspc::putXYValues(unsigned n, const float *x, const float *y)
{
    if (isOld())
        throw SpcError("Write operations are not allowed on the old SPC format.");
    if (spcfiletype == SpcNoType)
        spcfiletype = COMMON_XVALS;
    if (spcfiletype != COMMON_XVALS) {
        diagnose(format("Attempting to use method to put X and Y values into a non common xvals only file.\n  "
                        "Filename: %s",
                        name.c_str()));
        return false;
    }
    if (n == 0 || !x || !y)
        return false;
    // A new file is set up as a single subfile of float values. For an existing one the count,
    // value width and exponent kind are kept.
    if (header.fnpts == 0) {
        spcbitsize = 0;
        header.fnpts = n;
        header.fnsub = 1;
        header.fexp = SpcFloatExponent;
        spcformat = SpcNewLsb;
        spcfiletype = COMMON_XVALS;
    }
    if (n != header.fnpts) {
        diagnose(format("Attempting to put a different number of Y values into a YVALS_ONLY file.\n  Filename: %s",
                        name.c_str()));
        return false;
    }
    if (header.fnsub == 0)
        header.fnsub = 1;
    // The x array is shared, so replacing it would also change the x values of the other subfiles.
    if (header.fnsub > 1)
        return false;
    header.ffirst = x[0];
    header.flast = x[n - 1];

    const std::uint64_t w = valueWidth();
    std::vector<char> xs(4 * std::uint64_t(n));
    std::memcpy(xs.data(), x, xs.size());
    std::vector<char> ys;
    int exponentByte = SpcFloatExponent;
    // Floats are copied unscaled if the file already uses them with 4-byte values; otherwise the
    // values are scaled to the file's integer width.
    if (header.fexp == SpcFloatExponent && w == 4) {
        ys.resize(4 * std::uint64_t(n));
        std::memcpy(ys.data(), y, ys.size());
    } else {
        int e = 0;
        if (!scaleValues(y, n, ys, &e))
            return false;
        header.fexp = std::int8_t(e);
        exponentByte = e;
    }
    // Comes after scaling, which needs host byte order.
    if (isBigEndian()) {
        swapGroups(xs.data(), xs.size(), 4);
        swapGroups(ys.data(), ys.size(), w);
    }
    if (spcformat == SpcNoFormat)
        spcformat = SpcNewLsb;
    header.fversn = isBigEndian() ? 'L' : 'K';
    // The width and multifile flags are rebuilt from the current state and the other flags are
    // kept. XArray must be set, or readers would take the x values for the first subfile.
    header.ftflgs = std::uint8_t((header.ftflgs & ~(SpcFlag::Short16 | SpcFlag::MultiFile)) |
                                 (spcbitsize ? SpcFlag::Short16 : 0) |
                                 (header.fnsub > 1 ? SpcFlag::MultiFile : 0) | SpcFlag::XArray);

    if (!writeHeader()) {
        diagnose(format("Failed on writing main header for: %s", name.c_str()));
        return false;
    }
    if (!writeAt(512, xs.data(), xs.size())) {
        diagnose(format("Failed on writing x vals data for: %s", name.c_str()));
        return false;
    }
    // The subfile follows the x array: with 100 points it starts at 512 + 400 = 912.
    if (!writeSubfile(512 + 4 * std::uint64_t(n), 1, exponentByte, ys)) {
        diagnose(format("Failed on writing sub header and data for: %s", name.c_str()));
        return false;
    }
    return true;
}

// Writes the y values of subfile k, counted from 1. An existing subfile is overwritten in place,
// and k one past the last adds a new one. In that case addYSubfile raises fnsub and calls back
// here, where k is then an existing number.
bool Gramsspc::putYValues(unsigned n, const float *y, unsigned k, bool reverse)
{
    if (isOld())
        throw SpcError("Write operations are not allowed on the old SPC format.");
    if (spcfiletype == SpcNoType)
        spcfiletype = YVALS_ONLY;
    if (spcfiletype != YVALS_ONLY) {
        diagnose(format("Attempting to use method to put Y values into a non-YVals only file.\n  Filename: %s",
                        name.c_str()));
        return false;
    }
    if (!y)
        return false;
    if (header.fnpts == 0) {
        spcbitsize = 0;
        header.fnpts = n;
        header.fnsub = 1;
        header.fexp = SpcFloatExponent;
        spcformat = SpcNewLsb;
        spcfiletype = YVALS_ONLY;
    }
    // Equal ends would make open() refuse the file as corrupt, because no x array is stored, so a
    // default range is filled in.
    if (header.ffirst == header.flast) {
        xorder = SpcXIncreasing;
        header.ffirst = 0.0;
        header.flast = double(header.fnpts);
    }
    // Every subfile has the same size, and the positions of all later ones depend on it, so the
    // count cannot change once set.
    if (n != header.fnpts) {
        diagnose(format("Attempting to put a different number of Y values into a YVALS_ONLY file.\n  Filename: %s",
                        name.c_str()));
        return false;
    }
    if (header.fnsub == 0)
        header.fnsub = 1;
    if (k == header.fnsub + 1)
        return addYSubfile(n, y, reverse);
    if (k > header.fnsub || k == 0) {
        diagnose(format("Writing beyond end of file: %s\n  Subfiles: %d\n  Requested subfile: %d", name.c_str(),
                        int(header.fnsub), int(k)));
        return false;
    }
    // The position below leaves no room for an x array, so files that have one are turned away.
    if (header.ftflgs & (SpcFlag::XArray | SpcFlag::XYPairs))
        return false;
    if (spcformat == SpcNoFormat)
        spcformat = SpcNewLsb;
    const std::uint64_t w = valueWidth();
    if (std::uint64_t(k) > offsetLimit / (32 + w * n + 1))
        return false;
    const std::uint64_t position = 512 + (std::uint64_t(k) - 1) * (32 + w * n);

    // Reversing works on a copy, leaving the caller's array unchanged.
    std::vector<float> source(y, y + n);
    if (reverse)
        std::reverse(source.begin(), source.end());
    std::vector<char> values;
    int exponentByte = SpcFloatExponent;
    if (header.fexp == SpcFloatExponent && w == 4) {
        values.resize(4 * std::uint64_t(n));
        std::memcpy(values.data(), source.data(), values.size());
    } else {
        int e = 0;
        if (!scaleValues(source.data(), n, values, &e))
            return false;
        exponentByte = e;
        // The main header's exponent follows subfile 1; later subfiles carry theirs in their own
        // headers.
        if (k == 1)
            header.fexp = std::int8_t(e);
    }
    if (isBigEndian())
        swapGroups(values.data(), values.size(), w);
    header.fversn = isBigEndian() ? 'L' : 'K';
    header.ftflgs = std::uint8_t((header.ftflgs & ~(SpcFlag::Short16 | SpcFlag::MultiFile)) |
                                 (spcbitsize ? SpcFlag::Short16 : 0) | (header.fnsub > 1 ? SpcFlag::MultiFile : 0));
    if (!writeHeader()) {
        diagnose(format("Failed on writing main header for: %s", name.c_str()));
        return false;
    }
    if (!writeSubfile(position, k - 1, exponentByte, values)) {
        diagnose(format("Failed on writing sub header and data for: %s", name.c_str()));
        return false;
    }
    return true;
}

// Adds a subfile behind the existing ones, with the same point count, and moves a log block out of
// its way.
bool Gramsspc::addYSubfile(unsigned n, const float *y, bool reverse)
{
    if (spcfiletype == SpcNoType)
        spcfiletype = YVALS_ONLY;
    if (spcfiletype == COMMON_XVALS || spcfiletype == TXYXYS)
        return false;
    if (!isOpen() || n == 0 || n != header.fnpts)
        return false;

    // The log block sits behind the last subfile; it is kept in memory while the new
    // subfile takes its place, then appended at the new end of the file.
    std::vector<char> log;
    if (header.flogoff != 0) {
        const std::int64_t size = fileSize();
        if (size > 0 && header.flogoff < std::uint64_t(size)) {
            // Starts as everything up to the end of the file; the size in the log header replaces
            // it if that is plausible, meaning at least the log header itself and less than what
            // remains.
            std::uint64_t length = std::uint64_t(size) - header.flogoff;
            SpcLogHeader lh;
            if (readAt(header.flogoff, &lh, sizeof lh)) {
                std::uint32_t onDisk = lh.logsizd;
                if (isBigEndian())
                    onDisk = swap32(onDisk);
                if (onDisk >= sizeof lh && onDisk < length)
                    length = onDisk;
            }
            log.resize(length);
            if (!readAt(header.flogoff, log.data(), length))
                log.clear();
        }
    }
    const std::uint32_t oldLogOffset = header.flogoff;
    // Raised before the call: putYValues would otherwise see k == fnsub + 1 again and come
    // straight back here.
    header.fnsub += 1;
    if (!putYValues(n, y, header.fnsub, reverse))
        return false;
    if (oldLogOffset != 0 && !log.empty()) {
        const std::int64_t end = fileSize();
        const std::uint64_t subEnd = 512 + std::uint64_t(header.fnsub) * (32 + valueWidth() * n);
        // The log goes behind both the present end of the file and the end of the last subfile.
        // With 3 subfiles of 100 4-byte values the latter is 512 + 3 * 432 = 1808.
        const std::uint64_t at = std::max<std::uint64_t>(end < 0 ? 0 : std::uint64_t(end), subEnd);
        // The log offset is a 32-bit field, at byte 248 of the header. The log is written before
        // that field is changed, so the offset on disk does not point to a block that failed to be
        // written; the copy in memory follows once both writes succeed.
        if (at > 0xFFFFFFFFu || !writeAt(at, log.data(), log.size()) || !writeWord(248, std::uint32_t(at))) {
            diagnose(format("ERROR in WRITELOGTEXT:\nFailed to write log block to file: %s", name.c_str()));
            return false;
        }
        header.flogoff = std::uint32_t(at);
        file.flush();
        file.clear();
    }
    return true;
}
