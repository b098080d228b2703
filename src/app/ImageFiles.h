#pragma once

#include <QString>

class QImage;

// Image files the workbench writes (plots, camera snapshots, panoramas, maps).
namespace ImageFiles {
// "PNG" when the file name ends in ".png" (any case), else "JPG": the suffix decides, never
// a "png" elsewhere in the path (a folder named png, "x.png.jpg").
const char *formatForName(const QString &fileName);
// Encodes the image in the format of its name (quality default) and writes it whole through a
// replacement file; false, with the reason in error (when given) and any old file unchanged,
// when encoding or writing failed.
bool write(const QImage &image, const QString &fileName, QString *error = nullptr);
}
