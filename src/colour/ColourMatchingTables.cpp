/*
 * Holds the observer and illuminant tables as parallel vectors and fills them from comma-separated
 * text files. Both loaders share readTable, which opens the file and splits its lines, while the
 * lambdas they pass in decide what to empty and how to store a line. Index i means the same row in
 * the four observer vectors, and likewise in the two illuminant vectors, so a line must add to all
 * vectors of its table or to none.
 */
#include "colour/ColourMatchingTables.h"
#include "app/RegularFileReading.h"

#include "colour/ColourTables.h"

#include <QDebug>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <exception>

std::vector<double> observerWavelengths;
std::vector<double> observerXBar;
std::vector<double> observerYBar;
std::vector<double> observerZBar;
std::vector<double> illuminantWavelengths;
std::vector<double> illuminantPower;

namespace {

// Opens folder/fileName, lets `clear` empty the table, then hands every non-empty
// line split at "," into exactly `fields` fields to `take`; other lines are
// logged and skipped. A file that does not open is logged and the table kept.
template<typename Clear, typename Take>
void readTable(const QString &folder, const QString &fileName, int fields, Clear clear, Take take)
{
    initColourResources();
    const QString path = folder + "/" + fileName;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open file:" << path;
        return;
    }
    // Has to stay behind the open check: ahead of it, a missing file would empty the table in use.
    clear();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(',');
        // split keeps empty parts, so they count as fields: "400,1.5," has three and is skipped
        // where two are expected.
        if (parts.size() != fields) {
            qDebug() << "Error parsing line:" << line;
            continue;
        }
        take(parts, line);
    }
}

} // namespace

void loadObserverTable(const QString &fileName)
{
    readTable(
        observerDir, fileName, 4,
        [] {
            observerWavelengths.clear();
            observerXBar.clear();
            observerYBar.clear();
            observerZBar.clear();
        },
        [](const QStringList &fields, const QString &) {
            try {
                // Not validated: a field that is not a number reads as 0.
                observerWavelengths.push_back(fields[0].toDouble());
                observerXBar.push_back(fields[1].toDouble());
                observerYBar.push_back(fields[2].toDouble());
                observerZBar.push_back(fields[3].toDouble());
            } catch (const std::exception &e) {
                qDebug() << "Error converting to double:" << e.what();
            }
        });
}

void loadIlluminantTable(const QString &fileName)
{
    readTable(
        lightPowerDir, fileName, 2,
        [] {
            illuminantWavelengths.clear();
            illuminantPower.clear();
        },
        [](const QStringList &fields, const QString &line) {
            bool okWavelength = false, okValue = false;
            const double wavelength = fields[0].trimmed().toDouble(&okWavelength);
            const double value = fields[1].trimmed().toDouble(&okValue);
            // Both numbers are checked before either is stored, which keeps the two vectors the
            // same length.
            if (!okWavelength || !okValue) {
                qDebug() << "Error converting to double:" << line;
                return;
            }
            // Both bounds are included. ColorResult::compute compares the two tables at the same
            // index, so this cut also decides alignment: in a file running from 300 nm in 1 nm
            // steps, the first 60 lines drop out and 360 nm becomes row 0, level with an observer
            // table that starts at 360.
            if (wavelength >= 360.0 && wavelength <= 830.0) {
                illuminantWavelengths.push_back(wavelength);
                illuminantPower.push_back(value);
            }
        });
}
