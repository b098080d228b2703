#pragma once

#include <QVariantMap>

// The metadata of one stored spectrum: a key-value map. Numbers that describe an acquisition
// are stored as decimal text ('g', 6 significant digits for reals); a reader that finds no key
// gets an invalid QVariant (empty text, 0, null QUuid).
using SpectrumRecord = QVariantMap;

// The keys of a SpectrumRecord, spelled as files, settings and peers expect them.
// "filePath", "filename" and "file_path" are three different keys.
namespace RecordKey {
inline constexpr const char *Id = "id";                     // QUuid; the live record repeats MainWindow's live id
inline constexpr const char *Name = "name";                 // QString shown in the tree and as curve name
inline constexpr const char *PlotColor = "plot_color";      // QColor of the curve and the tree item
inline constexpr const char *Title = "title";               // ##TITLE of an imported JCAMP-DX file
inline constexpr const char *ImportedFilePath = "filePath"; // full path of the file a record was imported from
inline constexpr const char *SavedFileName = "filename";    // path the record panel saves the record under
inline constexpr const char *ExportFilePath = "file_path";  // target path preset by the batch exports
inline constexpr const char *Version = "version";           // ##JCAMP-DX version of an imported file
inline constexpr const char *DataLength = "datalength";     // text: points of resampledSpectra (imports: points read)
inline constexpr const char *MinVal = "minval";             // text: smallest value of resampledSpectra
inline constexpr const char *MaxVal = "maxval";             // text: largest value of resampledSpectra
inline constexpr const char *OrgLength = "orglength";       // text: points of rawSpectra
inline constexpr const char *PreLength = "prelength";       // text: points of resampledSpectra
inline constexpr const char *AverageNumber = "averagenumber"; // text: frames averaged
inline constexpr const char *LaserLength = "laserlength";   // text: excitation wavelength in nm, "-" outside Raman
inline constexpr const char *LaserLevel = "laserlevel";     // text: laser power setting, "-" outside Raman
inline constexpr const char *IntgrTime = "intgrtime";       // text: integration time in ms
// text: the y quantity of an imported record's lists, of a measured one's processed list ("ABSORBANCE");
// RecordQuantity says which list holds what
inline constexpr const char *YUnit = "yunit";
// QVariantList of int: the pixels of a measured record's processed list whose values are no
// measurements (a clipped count, a reference equal to its dark); absent when there are none
inline constexpr const char *Unmeasured = "unmeasured";
inline constexpr const char *Device = "device";             // text: the spectrometer a measured record came from
inline constexpr const char *CreateDate = "createdate";     // text "yyyy-MM-dd hh:mm:ss"
inline constexpr const char *ModifyDate = "modifydate";     // text "yyyy-MM-dd hh:mm:ss"
inline constexpr const char *OffDark = "off_dark";          // QVector<double>: dark-subtracted intensity before ambient removal
inline constexpr const char *GroupId = "groupid";           // QUuid of the mapping group of a point
inline constexpr const char *Row = "row";                   // text: grid row of a mapping point
inline constexpr const char *Column = "column";             // text: grid column of a mapping point
inline constexpr const char *IndexX = "indexx";             // int: position index of a mapping point
inline constexpr const char *IndexY = "indexy";             // int: position index of a mapping point
} // namespace RecordKey
