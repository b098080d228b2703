#pragma once

#include <QByteArray>
#include <QVector>

class QIODevice;

// The reader of MIC scan files: a grid of spectra measured point by point.
// Label lines hold "##"; "##LASERLENGTH:", "##LASERLEVEL:" and "##INTGRTIME:"
// give the values every following point carries, "##X_AXIS:" the axis
// (WAVELENGTH, anything else Raman shift), "##ROW:" the points per grid row,
// "##COLUMN:" the column count; the line after a "##BEGIN" (any of three cases)
// holds the x values of a new group, and every later line one point's y values
// (fields 2 to the last of a comma-separated line, empty fields left out).
// A point whose value count differs from the group's x is skipped.
//
// The reader owns no records: it hands groups and points to a handler as it
// reads, so a large grid is never held whole.
class MicScanReader
{
public:
    enum class Axis { Unset, Wavelength, RamanShift };

    // The label values seen so far; a value is present only once its label was read.
    struct Labels
    {
        QByteArray laserLength;
        QByteArray laserLevel;
        QByteArray intgrTime;
        bool hasLaserLength = false;
        bool hasLaserLevel = false;
        bool hasIntgrTime = false;
    };

    class Handler
    {
    public:
        virtual ~Handler() = default;
        // A new group: its x values; row and column are the counters as they stand.
        virtual void group(const Labels &labels, Axis axis, const QVector<double> &x, int row, int column) = 0;
        // One point of the latest group, row and column counted from 1; y has the
        // group's x count and may be changed by the handler.
        virtual void point(const Labels &labels, int row, int column, QVector<double> &y) = 0;
    };

    // Reads the file's lines from the device. Returns null when it was read to its
    // end, else the notice (UTF-8, untranslated) why the import stops: a "##BEGIN"
    // came before the axis, column or row label.
    static const char *read(QIODevice &device, Handler &handler);

    // The notices read returns.
    static const char *const MissingAxis;
    static const char *const MissingColumn;
    static const char *const MissingRow;
};
