#pragma once

#include <QString>
#include <QStringList>

// What the window decides before spectrum files reach the importer: the x unit a CSV header
// names or a JCAMP-DX file declares, the reader a dropped file needs, and the confirmation that
// the files match the x axis.
// Plain functions so the decision tables are checked without a window.
namespace SpectrumImportRules {

// Where the files come from: the import dialog compares the header as read, a drop lowers it first.
enum class Source { Dialog, Drop };

// The x unit (XAxisType) the first line names, tested wavelength, pixel, Raman shift, wavenumber
// in this order (the first group with a hit wins); -1 when the line names none.
int headerAxisType(const QString &firstLine, Source source);

// Only a file whose own ending is ".csv" (any case) has its header looked at; a folder's name
// says nothing.
bool headerApplies(const QString &firstPath);

// The x unit (XAxisType) a JCAMP-DX XUNITS label declares: nanometres and micrometres are
// wavelengths, a Raman shift unit Raman shifts, "1/CM" wavenumbers (Raman shifts in a file whose
// DATA TYPE is a Raman spectrum); -1 for any other text.
int jcampUnitAxisType(const QString &xUnits, const QString &dataType = QString());
// The x unit (XAxisType) the file at path declares for itself: a JCAMP-DX XUNITS label, an SPC
// x unit type, a CSV or TXT caption naming one; -1 when it declares none or does not read. The
// operator is asked what the x values are only when the file says nothing.
int declaredAxisType(const QString &path, const QString &typeText);

// The largest JCAMP-DX file read on the window's thread for the unit it declares.
constexpr qint64 DeclaredUnitReadBytes = qint64(16) << 20;

// The reader name for a dropped file, from its own ending (any case): "JCAMP" (".jdx", ".dx",
// ".jcamp"), "CSV", "TXT", ".SPC" or ".MIC"; empty when the ending names none of them. A
// folder's name says nothing.
QString dropTypeText(const QString &path);
// The reader name of the first of the paths whose ending names one; empty when none does.
QString dropTypeText(const QStringList &paths);

// Whether the import will read the file at all: it exists, is a plain file, its ending (or else
// the chosen type) names a reader, and it is within the import's size bound. Nobody is asked
// about the x axis of files that will all be refused.
bool willBeRead(const QString &path, const QString &typeText);
bool anyWillBeRead(const QStringList &paths, const QString &typeText);

// The question asked before an import with the plot in this x unit, and the ImportAxisKind handed
// to the importer. False (nothing asked, nothing imported) for a unit outside 0..3.
bool confirmation(int xAxisType, Source source, QString *question, int *axisKind);

// The title of the type refusal and of the confirmation questions.
QString questionTitle();
// The refusal of a dropped file of no known type.
QString wrongTypeText();

} // namespace SpectrumImportRules
