#pragma once

// The byte layout of SPC spectrum files ('K' little-endian and 'L' big-endian new
// format, 'M' old format) as Gramsspc reads and writes it. Plain C++, no Qt.

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)

// The 512-byte main header of a new-format file.
struct SpcHeader
{
    std::uint8_t ftflgs;       // 0: flag bits (SpcFlag)
    char fversn;               // 1: 'K', 'L' or 'M'
    std::uint8_t fexper;       // 2: experiment technique (not interpreted)
    std::int8_t fexp;          // 3: Y exponent; -128 (0x80) marks IEEE floats
    std::uint32_t fnpts;       // 4: points of every subfile
    double ffirst;             // 8: X of the first point
    double flast;              // 16: X of the last point
    std::uint32_t fnsub;       // 24: subfile count
    std::uint8_t fxtype;       // 28: X unit type
    std::uint8_t fytype;       // 29: Y unit type
    std::uint8_t fztype;       // 30: Z unit type
    std::uint8_t fpost;        // 31: posting disposition (not interpreted)
    std::uint32_t fdate;       // 32: packed collection date, 0 = none
    char fres[9];              // 36: resolution text
    char fsource[9];           // 45: instrument source text
    std::uint16_t fpeakpt;     // 54: (not interpreted)
    float fspare[8];           // 56: (not interpreted)
    char fcmnt[130];           // 88: comment
    char fcatxt[30];           // 218: axis label text
    std::uint32_t flogoff;     // 248: offset of the log block, 0 = none
    std::uint32_t fmods;       // 252: (not interpreted)
    std::uint8_t fprocs;       // 256: (not interpreted)
    std::uint8_t flevel;       // 257: (not interpreted)
    std::uint16_t fsampin;     // 258: (not interpreted)
    float ffactor;             // 260: (not interpreted)
    char fmethod[48];          // 264: method text
    float fzinc;               // 312: (not interpreted)
    std::uint32_t fwplanes;    // 316: (not interpreted)
    float fwinc;               // 320: (not interpreted)
    std::uint8_t fwtype;       // 324: (not interpreted)
    char freserv[187];         // 325: (not interpreted)
};

// The 256-byte header of an old-format ('M') file.
struct SpcOldHeader
{
    std::uint8_t oftflgs;      // 0: bit 0 16-bit values, bit 2 several subfiles
    char oversn;               // 1: 'M'
    std::int16_t oexp;         // 2: Y exponent; -128 marks floats
    float onpts;               // 4: point count as a float
    float ofirst;              // 8
    float olast;               // 12
    std::uint8_t oxtype;       // 16
    std::uint8_t oytype;       // 17
    std::uint16_t oyear;       // 18: low 12 bits year, top 4 bits Z unit type (15: labels in use)
    std::uint8_t omonth;       // 20
    std::uint8_t oday;         // 21
    std::uint8_t ohour;        // 22
    std::uint8_t ominute;      // 23
    char ores[8];              // 24: resolution text
    char ospare[32];           // 32: (not interpreted)
    char ocmnt[130];           // 64: comment
    char ocatxt[30];           // 194: axis label text
    char oreserv[32];          // 224: (not interpreted)
};

// The 32-byte header in front of every subfile's values.
struct SpcSubfileHeader
{
    std::uint8_t subflgs;      // 0
    std::int8_t subexp;        // 1: exponent of this subfile, -128 floats
    std::uint16_t subindx;     // 2
    float subtime;             // 4
    float subnext;             // 8
    float subnois;             // 12
    std::uint32_t subnpts;     // 16
    std::uint32_t subscan;     // 20
    float subwlevel;           // 24
    char subresv[4];           // 28
};

// The 64-byte header of the log block.
struct SpcLogHeader
{
    std::uint32_t logsizd;     // 0: block size on disk
    std::uint32_t logsizm;     // 4: block size in memory (multiple of 4096)
    std::uint32_t logtxto;     // 8: text offset from the block start
    std::uint32_t logbins;     // 12: binary size
    std::uint32_t logdsks;     // 16: disk area size
    char logspar[44];          // 20: (not written)
};

#pragma pack(pop)

static_assert(sizeof(SpcHeader) == 512, "SPC main header is 512 bytes");
static_assert(sizeof(SpcOldHeader) == 256, "SPC old header is 256 bytes");
static_assert(sizeof(SpcSubfileHeader) == 32, "SPC subfile header is 32 bytes");
static_assert(sizeof(SpcLogHeader) == 64, "SPC log header is 64 bytes");

static_assert(offsetof(SpcHeader, ftflgs) == 0 && offsetof(SpcHeader, fversn) == 1);
static_assert(offsetof(SpcHeader, fexp) == 3 && offsetof(SpcHeader, fnpts) == 4);
static_assert(offsetof(SpcHeader, ffirst) == 8 && offsetof(SpcHeader, flast) == 16);
static_assert(offsetof(SpcHeader, fnsub) == 24 && offsetof(SpcHeader, fxtype) == 28);
static_assert(offsetof(SpcHeader, fytype) == 29 && offsetof(SpcHeader, fztype) == 30);
static_assert(offsetof(SpcHeader, fdate) == 32 && offsetof(SpcHeader, fres) == 36);
static_assert(offsetof(SpcHeader, fsource) == 45 && offsetof(SpcHeader, fcmnt) == 88);
static_assert(offsetof(SpcHeader, fcatxt) == 218 && offsetof(SpcHeader, flogoff) == 248);
static_assert(offsetof(SpcHeader, fmethod) == 264 && offsetof(SpcHeader, freserv) == 325);

static_assert(offsetof(SpcOldHeader, oftflgs) == 0 && offsetof(SpcOldHeader, oversn) == 1);
static_assert(offsetof(SpcOldHeader, oexp) == 2 && offsetof(SpcOldHeader, onpts) == 4);
static_assert(offsetof(SpcOldHeader, ofirst) == 8 && offsetof(SpcOldHeader, olast) == 12);
static_assert(offsetof(SpcOldHeader, oxtype) == 16 && offsetof(SpcOldHeader, oytype) == 17);
static_assert(offsetof(SpcOldHeader, oyear) == 18 && offsetof(SpcOldHeader, omonth) == 20);
static_assert(offsetof(SpcOldHeader, oday) == 21 && offsetof(SpcOldHeader, ohour) == 22);
static_assert(offsetof(SpcOldHeader, ominute) == 23 && offsetof(SpcOldHeader, ores) == 24);
static_assert(offsetof(SpcOldHeader, ocmnt) == 64 && offsetof(SpcOldHeader, ocatxt) == 194);

static_assert(offsetof(SpcSubfileHeader, subexp) == 1 && offsetof(SpcSubfileHeader, subindx) == 2);
static_assert(offsetof(SpcSubfileHeader, subnpts) == 16 && offsetof(SpcSubfileHeader, subscan) == 20);

static_assert(offsetof(SpcLogHeader, logsizm) == 4 && offsetof(SpcLogHeader, logtxto) == 8);
static_assert(offsetof(SpcLogHeader, logbins) == 12 && offsetof(SpcLogHeader, logdsks) == 16);

// Flag byte bits (main header byte 0; the old header uses bits 0 and 2 alike).
namespace SpcFlag {
inline constexpr std::uint8_t Short16 = 0x01;     // 16-bit integer Y values
inline constexpr std::uint8_t MultiFile = 0x04;   // more than one subfile
inline constexpr std::uint8_t AxisLabels = 0x20;  // the axis label text is in use
inline constexpr std::uint8_t XYPairs = 0x40;     // with XArray: each subfile has its own X
inline constexpr std::uint8_t XArray = 0x80;      // an X array follows the main header
} // namespace SpcFlag

// The exponent byte that marks IEEE float values.
inline constexpr std::int8_t SpcFloatExponent = -128;

// spcformat: the version byte as read.
enum SpcFormat : int { SpcNoFormat = 0, SpcNewLsb = 1, SpcNewMsb = 2, SpcOld = 3 };
// spcfiletype: what the X values are.
enum SpcFileType : int { SpcNoType = 0, YVALS_ONLY = 1, COMMON_XVALS = 2, TXYXYS = 3 };
// xorder: direction of X.
enum SpcXOrder : int { SpcXNone = 0, SpcXIncreasing = 1, SpcXDecreasing = 2 };

// The file kind the flag bits give: bit 7 clear YVALS_ONLY, bit 7 COMMON_XVALS, bits 7 and 6 TXYXYS.
inline int spcFileTypeOfFlags(std::uint8_t flags)
{
    if (!(flags & SpcFlag::XArray))
        return YVALS_ONLY;
    return (flags & SpcFlag::XYPairs) ? TXYXYS : COMMON_XVALS;
}

// Collection date packed in 32 bits: minute 0-5, hour 6-10, day 11-15, month 16-19, year 20-31.
inline std::uint32_t spcPackDate(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute)
{
    return (std::uint32_t(year & 0xFFF) << 20) | (std::uint32_t(month & 0xF) << 16) |
           (std::uint32_t(day & 0x1F) << 11) | (std::uint32_t(hour & 0x1F) << 6) | std::uint32_t(minute & 0x3F);
}
inline unsigned spcDateYear(std::uint32_t d) { return d >> 20; }
inline unsigned spcDateMonth(std::uint32_t d) { return (d >> 16) & 0xF; }
inline unsigned spcDateDay(std::uint32_t d) { return (d >> 11) & 0x1F; }
inline unsigned spcDateHour(std::uint32_t d) { return (d >> 6) & 0x1F; }
inline unsigned spcDateMinute(std::uint32_t d) { return d & 0x3F; }

// Axis label area rules: each label at most 19 characters, all three together at most 27.
inline constexpr std::size_t SpcLabelMax = 19;
inline constexpr std::size_t SpcLabelTotalMax = 27;

// The unit names: X (and Z) codes 0-13, "None" otherwise; Y codes 0-11 and 128-130, empty otherwise.
namespace SpcUnits {
inline constexpr int xNameCount = 15; // codes 0-13 and "None"
inline constexpr int yNameCount = 15; // codes 0-11, 128, 129, 130
extern const char *const xNames[xNameCount];
extern const char *const yNames[yNameCount];
std::string xUnitName(int code);
std::string yUnitName(int code);
bool isXUnitName(const std::string &text);
bool isYUnitName(const std::string &text);
} // namespace SpcUnits
