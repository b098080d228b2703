#pragma once

#include <QString>

// The folder a file dialog starts in, per kind of file: the folder of the last file (or the last
// folder) chosen for that kind. Spectra keep the import and export folders the workbench has
// always remembered ("last_import_path", "last_export_path"); every kind starts in the user's
// documents folder until one is chosen. A remembered folder that is gone, and the program's own
// data folder (hidden, where a file of the operator's would be lost among the program's), give
// the documents folder again. Every file dialog of the program takes its start folder from here.
namespace FileDialogFolders {

enum class Kind {
    SpectraImport,   // spectrum files read into the records
    SpectraExport,   // spectra and tables written out
    CalibrationFiles, // standard, lamp and calibration files and their templates
    Reports,         // PDF reports
    Images,          // pictures: plots, camera snapshots, panoramas, hyperspectral images
    Models,          // quantification models written and read
};

QString startFolder(Kind kind);
// Keeps the folder of a chosen file; an empty path (a cancelled dialog) changes nothing.
void rememberFile(Kind kind, const QString &path);
// Keeps a chosen folder itself.
void rememberFolder(Kind kind, const QString &folder);
// The user's documents folder, where the kinds without a remembered folder start.
QString documentsFolder();

} // namespace FileDialogFolders
