#pragma once

#include "fileformats/SpectrumFiles.h"
#include "records/SpectrumRecord.h"

#include <QString>
#include <QVector>

class DataSource;

// What the numbers of one of a record's lists are: the quantity its files name. The list that is
// written decides, never the display: the raw counts of a transmission measurement are counts
// whatever the plot shows.
struct ListQuantity
{
    SpectrumFileHeader::YUnit unit = SpectrumFileHeader::YUnit::Counts;
    // The file's own word for a quantity the program holds no unit of ("KUBELKA-MUNK", "Log (1/R)"),
    // written again as it came; empty for a held unit.
    QString word;
    bool operator==(const ListQuantity &o) const { return unit == o.unit && word == o.word; }
};

// One list as a writer writes it: its x values on the axis they are written on, its y values and
// what they are. Made from a record (RecordQuantity::liveList), never from what a widget shows.
struct WrittenList
{
    bool present = false; // false: there was no list to write
    int xAxisType = 1;    // 0 pixel, 1 nm, 2 Raman shift, 3 wavenumber
    QVector<double> x;
    QVector<double> y;
    ListQuantity quantity;
    // Pixels of y whose values could not be measured (the reference equals its dark, or the raw
    // count reached full scale): a writer marks them instead of writing them as numbers.
    QVector<int> unmeasured;
};

// Every writer of a spectrum list (or of values taken from one) the program has. A writer added
// to the program is added here, and the writers' table test then asks for its row.
enum class ListWriter {
    RecordPage,    // the record page's CSV, TXT, JCAMP-DX and SPC exports
    ScanGroup,     // the record page's file of a mapping group's members (MIC)
    Automatic,     // the automatic file of a single shot
    Continuous,    // the separate files of a continuous run
    Period,        // the period run's files
    TimeSequence,  // the time-sequence dialogs' run file (one sample a line)
    ScanPoint,     // a microscope scan point's own file and its row in the scan's file
    FastSave,      // the fast-save writer of an external-trigger run
    SuperSpeed,    // the period page's file of an ultra-fast run's frames
    ColourSide,    // the colour file beside the spectrum files
    LibraryExport, // the library page's files
    RemoteReply,   // the spectrum answered to a remote controller
};

namespace RecordQuantity {

// The writers, in their order (the table test walks this list).
const QVector<ListWriter> &listWriters();
// The writer's name in tests and messages ("automatic", "fast-save", ...).
const char *writerName(ListWriter writer);

// The list of a record a writer writes: the displayed one (the record page and every follow-up
// file of a frame), the raw frames (the fast save, the remote reply: the spectrum as it arrived),
// the processed one (the colour is computed from it), none of a record (the library's own lists).
// The fast save, the ultra-fast run's file and the remote reply carry the raw frames.
// -1 for the library export; displayKind is the display mode (1 raw, 2 dark-subtracted, 3
// processed).
int writtenKind(ListWriter writer, int displayKind);

// What a list is that no file, record or measurement named: an arbitrary unit, as read.
ListQuantity asRead();

// The data kinds of the store's lists (DataSource): 1 raw, 2 dark-subtracted, else processed.
constexpr int RawList = 1;
constexpr int DarkSubtractedList = 2;
constexpr int ProcessedList = 3;

// The text a measured record keeps under RecordKey::YUnit for its processed list, by the running
// mode it was measured in and whether the mode formed absorbances: intensities (the processed
// counts) in the spectrometer and Raman modes, transmittance (or absorbance) in transmission, the
// absorbance mode's transmittance unless it formed absorbances, reflectance, the concentration
// mode's absorbances, irradiance.
QString measuredText(int runningMode, bool absorbance);

// The quantity a unit text names: a held unit, else an arbitrary unit with the text kept as its
// word. An empty text names none (false).
bool ofText(const QString &text, ListQuantity *quantity);

// The quantity of the running mode's processed list, for a record that keeps none (one made
// before records kept it): the same table as measuredText.
ListQuantity ofRunningMode(int runningMode, bool absorbance);

// The quantity the record's list of this data kind holds. An imported record (one that names the
// file it came from) holds its file's quantity in every list, and as read (asRead) when its file
// named none, whatever mode runs when it is written again; a measured one counts in its raw and
// dark-subtracted lists and its kept quantity in the processed one. unkept stands for the
// processed list of a measured record that keeps none.
ListQuantity ofList(const SpectrumRecord &record, int dataKind, const ListQuantity &unkept);

// The quantity of what the writer writes of the record (writtenKind); the library's lists are
// as read.
ListQuantity ofWritten(ListWriter writer, const SpectrumRecord &record, int displayKind);

// The live record (record 0 of the store) as a follow-up file writes it: the displayed list on
// the store's x axis, cropped to [clipStart, clipEnd] when clip is on, with its quantity and the
// pixels the last acquisition could not measure. Not present when the store holds no record.
WrittenList liveList(const DataSource &store, bool clip = false, double clipStart = 0.0, double clipEnd = 0.0);

// The pixels of the record's list of this kind that hold no measurement: those the record keeps
// (RecordKey::Unmeasured) in its processed list; none in the raw and dark-subtracted lists, whose
// counts are what was read.
QVector<int> unmeasuredOf(const SpectrumRecord &record, int dataKind);
// The record keeps these pixels (none: the key goes).
void keepUnmeasured(SpectrumRecord &record, const QVector<int> &pixels);
// The list's values with those pixels as NaN, so that a writer marks them in its format's way
// (left out, with a notice, or written "NaN"); the values unchanged when none fall inside.
QVector<double> markedValues(const QVector<double> &y, const QVector<int> &unmeasured);

// The word of a follow-up file (the automatic, continuous, period, sequence and scan files) for
// the quantity of its values: "Count" for counts and a measurement's intensities,
// "Transmittance(%)", "Reflectance(%)", "Absorbance", "Irradiance", a file's own word as it came,
// "Arbitrary Units" for a list no one named.
QString followUpTitle(const ListQuantity &quantity);

} // namespace RecordQuantity
