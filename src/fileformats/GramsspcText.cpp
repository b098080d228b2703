// Texts, axis labels and the log block of an SPC file.
#include "fileformats/Gramsspc.h"

#include <algorithm>
#include <cstring>
#include <ios>

namespace SpcUnits {

// Indexed directly by X type code for 0 to 13. Entry 14, "None", is no code of its own but the
// answer for codes outside that range. The order must therefore stay as it is.
const char *const xNames[xNameCount] = {
    "Arbitrary", "Wavenumber (cm-1)", "Microns", "Nanometers", "Seconds", "Minutes", "Hz", "KHz",
    "MHz", "Mass (M/z)", "ppm", "Days", "Years", "Raman Shift (cm-1)", "None"};

// Codes 0 to 11 index the first twelve entries directly. The last three belong to codes 128 to
// 130, so the table position and the code differ there.
const char *const yNames[yNameCount] = {
    "Arbitrary", "Interferogram", "Absorbance", "Kubelka-Monk", "Counts", "Volts", "Degrees", "milliamps",
    "millimeters", "millivolts", "Log (1/R)", "Percent", "Transmission", "Reflectance", "Single Beam"};

std::string xUnitName(int code)
{
    // Codes below 0 or above 13 give "None", so the result is not empty and can serve as a
    // fallback label.
    return (code >= 0 && code <= 13) ? xNames[code] : xNames[14];
}

std::string yUnitName(int code)
{
    if (code >= 0 && code <= 11)
        return yNames[code];
    // The upper group is shifted down behind the first twelve names: code 129 gives 12 + 129 - 128
    // = 13, "Reflectance".
    if (code >= 128 && code <= 130)
        return yNames[12 + code - 128];
    // Unlike the X lookup, an unlisted code such as 12 or 131 gives an empty string, which
    // getYLabel() then passes on as an empty label.
    return std::string();
}

// Exact, case-sensitive match against the whole table, "None" included. The label setters use it
// to tell a default name from a label of the user's own; Z labels are tested against this table
// too.
bool isXUnitName(const std::string &text)
{
    return std::any_of(std::begin(xNames), std::end(xNames), [&](const char *n) { return text == n; });
}

bool isYUnitName(const std::string &text)
{
    return std::any_of(std::begin(yNames), std::end(yNames), [&](const char *n) { return text == n; });
}

} // namespace SpcUnits

namespace {

// The text of a field whose last byte is its terminator.
std::string fieldText(char *field, std::size_t width)
{
    // Writes into the held header itself, not into a copy, which is why the text getters are not
    // const. The forced terminator costs a completely filled field its last character.
    field[width - 1] = '\0';
    return std::string(field, ::strnlen(field, width));
}

// The first width − 1 characters, NUL-padded to the width.
void fillField(char *field, std::size_t width, const std::string &text)
{
    // Clearing the whole field first keeps the tail of a longer earlier text from staying behind
    // the new one. Text that does not fit is cut without notice.
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// Goes between a sentence naming the refused call and the file name, hence the leading line break
// and the open "File: " at the end.
const char *const oldFormatTail =
    "\nModifications of such files is prohibited; please convert the file to the new format first.\nFile: ";

} // namespace

// ---- text fields ------------------------------------------------------------------------

std::string Gramsspc::getComment()
{
    return isOld() ? fieldText(oldheader.ocmnt, sizeof oldheader.ocmnt) : fieldText(header.fcmnt, sizeof header.fcmnt);
}

std::string Gramsspc::getSourceText()
{
    return isOld() ? std::string() : fieldText(header.fsource, sizeof header.fsource);
}

std::string Gramsspc::getMethodText()
{
    return isOld() ? std::string() : fieldText(header.fmethod, sizeof header.fmethod);
}

std::string Gramsspc::getResolutionText()
{
    return isOld() ? fieldText(oldheader.ores, sizeof oldheader.ores) : fieldText(header.fres, sizeof header.fres);
}

std::uint32_t Gramsspc::getDate() const
{
    // The old header shares its year word with the label mark: the top four bits are the mark
    // tested by labelAreaPresent(), the lower twelve the year. 0xF7C9 & 0xFFF gives 0x7C9, the
    // year 1993.
    if (isOld())
        return spcPackDate(oldheader.oyear & 0xFFF, oldheader.omonth, oldheader.oday, oldheader.ohour,
                           oldheader.ominute);
    return header.fdate;
}

void Gramsspc::writeField(std::uint64_t offset, const char *field, std::size_t width)
{
    writeAt(offset, field, width); // a failed write is ignored: the header write repeats it
}

// Old files are refused by exception before the held header changes. For new ones the held field
// and the file are updated in the same call; the offset passed to writeField() must match the
// place of fcmnt in the main header.
void Gramsspc::setcommenttext(const std::string &text)
{
    if (isOld())
        throw SpcError("setcommenttext() called on a file with an old format.\nModifications of such files is "
                       "prohibited; please convert the file to the\nnew format first.\nFile: " +
                       name);
    fillField(header.fcmnt, sizeof header.fcmnt, text);
    writeField(88, header.fcmnt, sizeof header.fcmnt);
}

void Gramsspc::setsourcetext(const std::string &text)
{
    // Source and method text are refused more mildly than comment, resolution and date: the
    // request is dropped with a diagnostic, and the caller carries on without an exception.
    if (isOld()) {
        diagnose("WARNING: Attempting to set the instrument source text in an\nold format file. The request will "
                 "be ignored, but check your program for bugs.\nFile: " +
                 name);
        return;
    }
    fillField(header.fsource, sizeof header.fsource, text);
    writeField(45, header.fsource, sizeof header.fsource);
}

void Gramsspc::setmethodtext(const std::string &text)
{
    if (isOld()) {
        diagnose("WARNING: Attempting to set the method text in an old format file.\nThe request will be ignored, "
                 "but check your program for bugs.\nFile: " +
                 name);
        return;
    }
    fillField(header.fmethod, sizeof header.fmethod, text);
    writeField(264, header.fmethod, sizeof header.fmethod);
}

void Gramsspc::setresolutiontext(const std::string &text)
{
    if (isOld())
        throw SpcError("setresolutiontext() called on a file with an old format." + std::string(oldFormatTail) + name);
    fillField(header.fres, sizeof header.fres, text);
    writeField(36, header.fres, sizeof header.fres);
}

void Gramsspc::setdate(std::uint32_t packed)
{
    if (isOld())
        throw SpcError("setdate() called on a file with an old format." + std::string(oldFormatTail) + name);
    header.fdate = packed;
    writeWord(32, packed);
}

// ---- axis labels ------------------------------------------------------------------------

char *Gramsspc::labelArea()
{
    return isOld() ? oldheader.ocatxt : header.fcatxt;
}

// Decides whether the label area is worth reading. An old file marks it by 0xF in the top four
// bits of the year word; for a new one a nonzero flag byte is enough. An area without text still
// leads the getters to the unit name.
bool Gramsspc::labelAreaPresent() const
{
    if (isOld())
        return (oldheader.oyear >> 12) == 0xF;
    return header.ftflgs != 0;
}

std::string Gramsspc::getXLabel()
{
    if (spcformat == SpcNoFormat) {
        xlabel.clear();
        return xlabel;
    }
    // A label once found is kept and returned without another look at the header. The kept value
    // may be a mere unit name from the fallback below, so the setters have to sort such names out
    // before they measure lengths.
    if (!xlabel.empty())
        return xlabel;
    std::string label;
    if (labelAreaPresent()) {
        char *area = labelArea();
        // The area is 30 bytes holding the labels one after another, each ended by a NUL.
        // Terminating the last byte keeps the string functions inside it; the first string is the
        // X label.
        area[29] = '\0';
        label = area;
    }
    if (label.empty())
        label = SpcUnits::xUnitName(getXType());
    xlabel = label;
    return xlabel;
}

std::string Gramsspc::getYLabel()
{
    if (spcformat == SpcNoFormat) {
        ylabel.clear();
        return ylabel;
    }
    if (!ylabel.empty())
        return ylabel;
    std::string label;
    if (labelAreaPresent()) {
        char *area = labelArea();
        area[29] = '\0';
        // The Y label starts behind the X label and its NUL: with "Time" (4 characters) it begins
        // at byte 5. An X label of 28 or more characters leaves no room, and the unit name is
        // used.
        const std::size_t first = std::strlen(area);
        if (first + 1 < 29)
            label = area + first + 1;
    }
    if (label.empty())
        label = SpcUnits::yUnitName(getYType());
    ylabel = label;
    return ylabel;
}

std::string Gramsspc::getZLabel()
{
    if (spcformat == SpcNoFormat) {
        zlabel.clear();
        return zlabel;
    }
    const std::uint8_t flags = isOld() ? oldheader.oftflgs : header.ftflgs;
    // "(none)" is a placeholder for files without the multi-file flag. The setters remove it
    // again, so that it neither counts towards the total length nor gets stored.
    if (!(flags & SpcFlag::MultiFile))
        zlabel = "(none)";
    return zlabel;
}

bool Gramsspc::usesAxisLabels() const
{
    return !isOld() && (header.ftflgs & SpcFlag::AxisLabels);
}

void Gramsspc::setUseAxisLabels(bool on)
{
    if (isOld())
        return;
    if (on) {
        header.ftflgs |= SpcFlag::AxisLabels;
        return;
    }
    // The old flag has to be tested before it is cleared below. The label area is wiped only if
    // the flag was set, and only the held header changes here, not the file.
    if (header.ftflgs & SpcFlag::AxisLabels)
        std::memset(header.fcatxt, 0, sizeof header.fcatxt);
    header.ftflgs &= std::uint8_t(~SpcFlag::AxisLabels);
}

// Lays the three labels out as consecutive NUL-terminated strings in the held header. Callers
// check the lengths first: 27 characters plus three NULs fill the 30 bytes exactly. The limits
// used here merely keep longer strings inside the area.
void Gramsspc::rebuildLabelArea()
{
    char *area = labelArea();
    std::memset(area, 0, 30);
    const std::size_t lx = std::min<std::size_t>(xlabel.size(), 29);
    std::memcpy(area, xlabel.data(), lx);
    const std::size_t yAt = lx + 1;
    if (yAt < 29)
        std::memcpy(area + yAt, ylabel.data(), std::min<std::size_t>(ylabel.size(), 29 - yAt));
    // The 2 stands for the NULs behind X and Y. With X "Time" (4) and Y "Signal" (6), Y starts at
    // 5, its NUL is at 11 and Z starts at 12.
    const std::size_t zAt = lx + std::min<std::size_t>(ylabel.size(), 29) + 2;
    if (zAt < 29)
        std::memcpy(area + zAt, zlabel.data(), std::min<std::size_t>(zlabel.size(), 29 - zAt));
    area[29] = '\0';
}

namespace {

// The label just refused is passed in place of the held one, so the message shows the set that did
// not fit. The 27 here and the 19 in lengthText() are plain text and must be kept in step with
// SpcLabelTotalMax and SpcLabelMax.
std::string sumText(const char *axis, const std::string &x, const std::string &y, const std::string &z)
{
    return std::string("New ") + axis +
           " label cannot be written - sum of label lengths exceeds 27.\nTry deleting all axis labels by setting "
           "them to a zero-length string,\nthen adding the labels one at a time.\nX Label: " +
           x + "\nY Label: " + y + "\nZ Label: " + z;
}

std::string lengthText(const char *axis, const std::string &label)
{
    return std::string("New ") + axis + " label cannot be written - its length exceeds 19.\n" + axis +
           " Label: " + label;
}

} // namespace

bool Gramsspc::setXLabel(const std::string &label)
{
    // Without the axis label flag the call fails with no diagnostic, so setUseAxisLabels(true) has
    // to come first.
    if (isOld() || !(header.ftflgs & SpcFlag::AxisLabels))
        return false;
    std::size_t lenX = label.size();
    // Asking for a standard unit name means going back to the default: nothing is stored, it
    // counts as length 0, and getXLabel() derives a name from the type code again.
    const bool unitName = SpcUnits::isXUnitName(label);
    if (unitName) {
        lenX = 0;
        xlabel.clear();
    }
    // Names that the getters cached as defaults are not labels of their own. They are dropped
    // before the sum, or they would use up space and be written into the area. This happens even
    // if the call is refused afterwards; the getters can derive them again.
    if (SpcUnits::isXUnitName(zlabel) || zlabel == "(none)")
        zlabel.clear();
    if (SpcUnits::isYUnitName(ylabel))
        ylabel.clear();
    // The total is checked before the single length, so a label breaking both limits is reported
    // for the sum. Lengths of 12, 10 and 5 make 27 and pass; one character more is refused.
    if (lenX + ylabel.size() + zlabel.size() > SpcLabelTotalMax) {
        diagnose(sumText("X", label, ylabel, zlabel));
        return false;
    }
    if (label.size() > SpcLabelMax) {
        diagnose(lengthText("X", label));
        return false;
    }
    xlabel = unitName ? std::string() : label;
    rebuildLabelArea();
    return true;
}

// Same steps as setXLabel(), with the Y table deciding what counts as a default. The held Y label
// is replaced only after both checks, except that a unit name clears it at once.
bool Gramsspc::setYLabel(const std::string &label)
{
    if (isOld() || !(header.ftflgs & SpcFlag::AxisLabels))
        return false;
    std::size_t lenY = label.size();
    const bool unitName = SpcUnits::isYUnitName(label);
    if (unitName)
        lenY = 0;
    if (SpcUnits::isXUnitName(xlabel))
        xlabel.clear();
    if (SpcUnits::isXUnitName(zlabel) || zlabel == "(none)")
        zlabel.clear();
    if (unitName)
        ylabel.clear();
    if (xlabel.size() + lenY + zlabel.size() > SpcLabelTotalMax) {
        diagnose(sumText("Y", xlabel, label, zlabel));
        return false;
    }
    if (label.size() > SpcLabelMax) {
        diagnose(lengthText("Y", label));
        return false;
    }
    ylabel = unitName ? std::string() : label;
    rebuildLabelArea();
    return true;
}

bool Gramsspc::setZLabel(const std::string &label)
{
    if (isOld())
        return false;
    // Deletes the Z label. This is accepted even when the axis label flag is off, so it has to
    // come before the flag test.
    if (label == "(none)") {
        zlabel.clear();
        rebuildLabelArea();
        return true;
    }
    if (!(header.ftflgs & SpcFlag::AxisLabels))
        return false;
    std::size_t lenZ = label.size();
    // Z units share the X table, so X unit names are the defaults for Z as well.
    const bool unitName = SpcUnits::isXUnitName(label);
    if (SpcUnits::isXUnitName(xlabel))
        xlabel.clear();
    if (unitName) {
        lenZ = 0;
        zlabel.clear();
    }
    if (SpcUnits::isYUnitName(ylabel))
        ylabel.clear();
    if (xlabel.size() + ylabel.size() + lenZ > SpcLabelTotalMax) {
        diagnose(sumText("Z", xlabel, ylabel, label));
        return false;
    }
    if (label.size() > SpcLabelMax) {
        diagnose(lengthText("Z", label));
        return false;
    }
    zlabel = unitName ? std::string() : label;
    rebuildLabelArea();
    return true;
}

// ---- log block --------------------------------------------------------------------------

std::uint32_t Gramsspc::textSize() const
{
    // Starts at 1 for the closing NUL; each non-empty line adds its CR and LF. Must agree with the
    // block built in writelogtext(), which also skips empty lines: "ab" and "" give 1 + 4 = 5
    // bytes.
    std::uint64_t t = 1;
    for (const std::string &line : loglines)
        if (!line.empty())
            t += line.size() + 2;
    return std::uint32_t(std::min<std::uint64_t>(t, 0xFFFFFFFFu));
}

bool Gramsspc::readlogheader()
{
    std::uint32_t words[5];
    // On failure all held sizes become 0, so no values of an earlier block survive. A logsizd of 0
    // is also what the other log methods take as "header not read yet".
    if (header.flogoff == 0 || !readAt(header.flogoff, words, sizeof words)) {
        logheader.logsizd = logheader.logsizm = logheader.logtxto = logheader.logbins = logheader.logdsks = 0;
        return false;
    }
    if (isBigEndian())
        for (std::uint32_t &w : words)
            w = __builtin_bswap32(w);
    logheader.logsizd = words[0];
    logheader.logsizm = words[1];
    logheader.logtxto = words[2];
    logheader.logbins = words[3];
    logheader.logdsks = words[4];
    return true;
}

bool Gramsspc::writelogheader()
{
    if (header.flogoff == 0)
        return false;
    // The words are swapped in a copy, since the held log header stays in host order. Only these
    // 20 bytes are written; the rest of the 64-byte header area is left as it is on disk.
    std::uint32_t words[5] = {logheader.logsizd, logheader.logsizm, logheader.logtxto, logheader.logbins,
                              logheader.logdsks};
    if (isBigEndian())
        for (std::uint32_t &w : words)
            w = __builtin_bswap32(w);
    return writeAt(header.flogoff, words, sizeof words);
}

const std::vector<std::string> &Gramsspc::readlogtext()
{
    // Lines already held win over the file, which lets callers change them before writing. An
    // empty list is not remembered as read, so the next call looks into the file again.
    if (!loglines.empty() || header.flogoff == 0 || !isOpen())
        return loglines;
    if (logheader.logsizd == 0 && !readlogheader())
        return loglines;
    // logtxto counts from the start of the log block, whose first 64 bytes are the header. A
    // smaller value would take header bytes for text.
    if (logheader.logtxto < 64) {
        diagnose("Log text invalid in file: " + name);
        return loglines;
    }
    // Lines up to the closing NUL: bytes of a longer earlier text that may lie behind
    // it are not part of the log.
    std::uint64_t at = std::uint64_t(header.flogoff) + logheader.logtxto;
    const std::int64_t size = fileSize();
    // Lives outside the chunk loop so that a line crossing a 4096-byte boundary is put together
    // from both chunks.
    std::string current;
    char chunk[4096];
    while (size >= 0 && at < std::uint64_t(size)) {
        const std::uint64_t want = std::min<std::uint64_t>(sizeof chunk, std::uint64_t(size) - at);
        if (!readAt(at, chunk, want))
            break;
        at += want;
        bool ended = false;
        for (std::uint64_t i = 0; i < want; ++i) {
            const char c = chunk[i];
            if (c == '\0') {
                ended = true;
                break;
            }
            if (c == '\n') {
                // Only a CR directly before the LF is dropped, so lines ended by CR LF and by LF
                // alone read the same. Blank lines are kept here, although writing leaves them
                // out.
                if (!current.empty() && current.back() == '\r')
                    current.pop_back();
                loglines.push_back(current);
                current.clear();
            } else {
                current.push_back(c);
            }
        }
        if (ended)
            break;
    }
    return loglines;
}

std::string Gramsspc::getlogtext()
{
    if (loglines.empty() && !isOld())
        readlogtext();
    std::string text;
    for (const std::string &line : loglines)
        text += line + "\n";
    return text;
}

void Gramsspc::addlogtext(const std::string &text)
{
    if (isOld())
        return;
    // The existing lines must be loaded first, because writelogtext() rewrites the whole text from
    // the held lines and would otherwise replace the old text with the new piece.
    readlogtext();
    std::string piece;
    for (const char c : text) {
        if (c == '\n' || c == '\f' || c == '\r') {
            // Skipping empty pieces makes CR LF count as one break and drops blank lines:
            // "a\r\n\nb" adds just "a" and "b".
            if (!piece.empty())
                loglines.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty())
        loglines.push_back(piece);
    writelogtext();
}

void Gramsspc::clearlogtext()
{
    if (isOld() || loglines.empty())
        return;
    // With no lines left, writelogtext() detaches the block from the file, or writes an empty text
    // behind the binary part if there is one.
    loglines.clear();
    writelogtext();
}

void Gramsspc::removelogline(int index)
{
    // The index counts from 0 in the held lines, blank ones included, so readlogtext() has to have
    // filled them. An index out of range is ignored.
    if (isOld() || loglines.empty() || index < 0 || std::size_t(index) >= loglines.size())
        return;
    loglines.erase(loglines.begin() + index);
    writelogtext();
}

void Gramsspc::writelogtext()
{
    if (isOld() || spcfiletype == TXYXYS)
        return;
    if (header.flogoff == 0) {
        if (loglines.empty())
            return;
        // A new block starts at the present end of the file. The header stores its position in 32
        // bits, so a larger file is refused.
        const std::int64_t p = fileSize();
        if (p < 0 || p > 0xFFFFFFFFll) {
            diagnose("Failed to write text log to file: " + name);
            return;
        }
        // The offset goes to the file before it is held, so a failed write leaves the object still
        // without a log block.
        if (!writeWord(248, std::uint32_t(p))) {
            diagnose("ERROR in WRITELOGTEXT:\nFailed to write flogoff value in file: " + name);
            return;
        }
        header.flogoff = std::uint32_t(p);
        logheader.logbins = 0;
    }
    // Nothing is left to store, so the block is unlinked by setting its offset to 0. Its bytes
    // remain in the file. Reopening closes the stream first, which flushes what is buffered.
    if (logheader.logbins == 0 && loglines.empty()) {
        if (!writeWord(248, 0)) {
            diagnose("ERROR in WRITELOGTEXT:\nFailed to write flogoff value in file: " + name);
            return;
        }
        header.flogoff = 0;
        reopen();
        return;
    }
    const std::uint32_t t = textSize();
    logheader.logsizd = 64 + logheader.logbins + t;
    // Rounds the size up to whole 4096-byte units: 4096 stays 4096, 4097 becomes 8192. With 100
    // binary bytes and the line "ab", logsizd is 64 + 100 + 5 = 169, logsizm 4096 and logtxto 164.
    logheader.logsizm = ((logheader.logsizd - 1) & ~std::uint32_t(4095)) + 4096;
    logheader.logtxto = 64 + logheader.logbins;
    logheader.logdsks = 0;
    if (!writelogheader()) {
        diagnose("ERROR in WRITELOGTEXT:\nFailed to write log block to file: " + name);
        return;
    }
    if (fileSize() < 0) {
        diagnose("ERROR in WRITELOGTEXT:\nFailed to fetch size of file: " + name);
        return;
    }
    std::string block;
    for (const std::string &line : loglines)
        if (!line.empty())
            block += line + "\r\n";
    // The NUL is where readlogtext() stops, so a shorter text can overwrite a longer one without
    // the file being cut.
    block.push_back('\0');
    if (!writeAt(std::uint64_t(header.flogoff) + 64 + logheader.logbins, block.data(), block.size())) {
        diagnose("ERROR in WRITELOGTEXT:\nFailed while writing text log block; data may be lost.\nFile: " + name);
        return;
    }
    file.flush();
    file.clear();
}

void Gramsspc::setbinarylog(const char *data, int size)
{
    if (isOld())
        throw SpcError("setbinarylog() called on a file with an old format." + std::string(oldFormatTail) + name);
    if (spcfiletype == TXYXYS || size < 0 || (size > 0 && !data))
        return;
    // The text lies behind the binary part, and the new data may overwrite it. It is loaded into
    // memory first and written back at its new place by the last call.
    if (logheader.logtxto != 0 && logheader.logsizd - logheader.logbins - 64 != 0)
        readlogtext();
    if (header.flogoff == 0) {
        const std::int64_t p = fileSize();
        if (p < 0 || p > 0xFFFFFFFFll) {
            diagnose("Failed to write binary log to file: " + name);
            return;
        }
        if (!writeWord(248, std::uint32_t(p))) {
            diagnose("ERROR in setbinarylog():\nFailed to write flogoff value in file: " + name);
            return;
        }
        header.flogoff = std::uint32_t(p);
    }
    // Provisional when there is no text: 1000 binary bytes give 1064 here, and writelogtext() then
    // raises it to 1065 for the closing NUL.
    const std::uint32_t t = loglines.empty() ? 0 : textSize();
    logheader.logsizd = 64 + std::uint32_t(size) + t;
    logheader.logdsks = 0;
    logheader.logbins = std::uint32_t(size);
    logheader.logsizm = ((logheader.logsizd - 1) & ~std::uint32_t(4095)) + 4096;
    logheader.logtxto = 64 + std::uint32_t(size);
    if (!writelogheader()) {
        diagnose("ERROR in WRITELOGTEXT:\nFailed to write log block to file: " + name);
        return;
    }
    if (size > 0 && !writeAt(std::uint64_t(header.flogoff) + 64, data, std::uint64_t(size))) {
        diagnose("ERROR in setbinarylog():\nFailed to write binary logblock in file: " + name +
                 "\nThis file is now damaged and data is lost.");
        return;
    }
    // Rewrites the log header with final sizes and puts the text behind the new binary part. With
    // size 0 and no lines it removes the block altogether.
    writelogtext();
}

std::unique_ptr<char[]> Gramsspc::getbinarylog()
{
    if (isOld())
        return nullptr;
    // The log header is read on first use; a logsizd of 0 shows that this has not happened yet.
    if (header.flogoff != 0 && logheader.logsizd == 0)
        readlogheader();
    if (logheader.logbins == 0 || header.flogoff == 0)
        return nullptr;
    // Widened to 64 bits so that the sum with logbins below cannot wrap and slip past the size
    // check.
    const std::uint64_t at = std::uint64_t(header.flogoff) + 64;
    const std::int64_t size = fileSize();
    // The size comes from the file: nothing is allocated for a part the file cannot hold.
    if (size < 0 || at + logheader.logbins > std::uint64_t(size))
        throw std::ios_base::failure("binary log block beyond the end of the file");
    // The caller owns the array. No terminator is added, so its length has to come from
    // getbinarylogsize().
    std::unique_ptr<char[]> data(new char[logheader.logbins]);
    if (!readAt(at, data.get(), logheader.logbins))
        throw std::ios_base::failure("binary log block not readable");
    return data;
}

std::uint32_t Gramsspc::getbinarylogsize()
{
    if (isOld())
        return 0;
    if (header.flogoff != 0 && logheader.logsizd == 0)
        readlogheader();
    // This is the count from the log header, not compared with the file size; getbinarylog() makes
    // that check and may throw for the same block.
    return logheader.logbins;
}

bool Gramsspc::reopen()
{
    if (file.is_open())
        file.close();
    file.clear();
    // Opens for reading and writing whatever mode was used before. Without trunc the contents are
    // kept, and a missing file is an error instead of being created.
    file.open(name, std::ios::in | std::ios::out | std::ios::binary);
    if (!file.is_open()) {
        file.clear();
        // Copied before reset(), so the message does not depend on what reset() leaves in the
        // name.
        const std::string failed = name;
        reset();
        diagnose("An error occurred while attempting to reopen a file after a\nwrite operation. The data file has "
                 "probably been lost.\nFile: " +
                 failed);
        return false;
    }
    return true;
}
