// Every reader of outside files of the formats under the same rule: a pipe, a device
// or a folder is refused without being opened (a pipe with no writer would hold the
// reader, and this test, for good; a device never ends), and nothing is read.
#include "fileformats/DelimitedNumberFile.h"
#include "fileformats/Gramsspc.h"
#include "fileformats/JcampDx.h"
#include "fileformats/ReferenceSpectrumFile.h"
#include "fileformats/SpectrumCsvText.h"
#include "fileformats/StdFileReader.h"
#include "ReaderTargetChecks.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

struct Pairs : StandardFileSink
{
    int calls = 0;
    void replaceStandardPair(int, const QVector<double> &xs, const QVector<double> &, double) override
    {
        calls += xs.isEmpty() ? 0 : 1;
    }
};

std::vector<ReaderTargetChecks::Reader> readers()
{
    return {
        {"JCAMP-DX", [](const QString &p) { JcampDx f; return f.readFile(p.toStdWString()); }},
        {"SPC", [](const QString &p) { Gramsspc f; return f.open(QFile::encodeName(p).toStdString(), std::ios::in); }},
        {"CSV matrix",
         [](const QString &p) {
             QVector<QVector<double>> m;
             return SpectrumCsvText::readCsvFile(p, m, 1) && !m.isEmpty();
         }},
        {"number table", [](const QString &p) { return readDelimitedNumberFile(p, ",").size() > 0; }},
        {"number column", [](const QString &p) { return !readNumberColumn(p).isEmpty(); }},
        {"double vector", [](const QString &p) { QVector<double> v; return readDoubleVectorFile(p, v); }},
        {"standard curve",
         [](const QString &p) {
             StdFileReader reader;
             Pairs sink;
             return reader.loadCalibrationFile({p}, 11, &sink) || sink.calls > 0;
         }},
    };
}

} // namespace

TEST(ReaderTargets, PipesDevicesAndFoldersAreNotRead)
{
    ReaderTargetChecks::expectSpecialFilesNotRead(readers(), "x.csv");
}
