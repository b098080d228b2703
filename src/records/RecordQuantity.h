#pragma once

#include "fileformats/SpectrumFiles.h"
#include "records/SpectrumRecord.h"

#include <QString>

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

namespace RecordQuantity {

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
// file it came from) holds its file's quantity in every list; a measured one counts in its raw and
// dark-subtracted lists and its kept quantity in the processed one. unkept stands for the
// processed list of a record that keeps none, and for every list of an imported record whose file
// named none.
ListQuantity ofList(const SpectrumRecord &record, int dataKind, const ListQuantity &unkept);

} // namespace RecordQuantity
