#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>

// What decides where a colour result is written: the collection state, the period file and its
// layout, and the automatic saving of the run.
struct ColourFileState
{
    int collectState = 0;
    // Periodic collection: the period file (empty: nothing written), non-zero when its samples
    // go to one file, and the time the period run started (names the separate files).
    QString periodPath;
    int periodSingleFile = 0;
    QDateTime periodStart;
    // Otherwise: whether spectra are saved automatically, as rows of one file or numbered files,
    // the number of the next numbered spectrum file, and the run's base path. The base path is
    // asked for only when it names the file, since asking may make it (empty: none).
    bool autoSaving = false;
    bool fastSaveSingleFile = false;
    int fastSaveCounter = 0;
    std::function<QString()> fastSaveBase;
};

// A colour file: its path (empty: none) and its layout (0 a file of its own, 1 a row appended).
struct ColourFilePlace
{
    QString path;
    int mode = 0;
};

// What a colour row carries besides the results: periodic collection (a header "序号," and the
// counter leading each row), and the device temperature when shown.
struct ColourRowContext
{
    bool periodic = false;
    // The period panel's sample counter; a null text leaves the counter out of the row.
    QString counter;
    bool withTemperature = false;
    double temperature = 0.0;
};

// The colour files of the automatic and periodic saving, beside the spectrum files they follow.
namespace ColourFileWriter {

// Periodic: "<period file>-color.csv" appended, or "<period file>-dd-hh-mm-ss-color.csv" per
// sample (the run's start); otherwise, when saving automatically, "<base>_color.csv" appended or
// "<base>_color_N.csv" after the numbered spectrum file N just written. ".csv" is dropped from
// the file name first. No path when nothing is saved.
ColourFilePlace place(const ColourFileState &state);

// Mode 1: the row appended, the header first when the file is new; otherwise the file of this
// result alone, replaced whole. False (and a warning) when the file could not be written.
bool write(int mode, const QString &path, const QVariantMap &results, const ColourRowContext &row);

} // namespace ColourFileWriter
