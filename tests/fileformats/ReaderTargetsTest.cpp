// Every reader of outside files of the formats under the same rule: a pipe, a device
// or a folder is refused without being opened (a pipe with no writer would hold the
// reader, and this test, for good; a device never ends), and nothing is read.
#include "DelimitedNumberFile.h"
#include "Gramsspc.h"
#include "JcampDx.h"
#include "ReferenceSpectrumFile.h"
#include "SpectrumCsvText.h"
#include "StdFileReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>

namespace {

struct Reader
{
    const char *name;
    // True when the reader took the file as read.
    std::function<bool(const QString &path)> read;
};

struct Pairs : StandardFileSink
{
    int calls = 0;
    void replaceStandardPair(int, const QVector<double> &xs, const QVector<double> &, double) override
    {
        calls += xs.isEmpty() ? 0 : 1;
    }
};

std::vector<Reader> readers()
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
    const QString dir = TestSupport::makeTempDir("reader-targets");
    const QString fifo = dir + "/x.csv";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir + "/folder.csv";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Reader &r : readers()) {
        for (const QString &target : {fifo, QString("/dev/null"), QString("/dev/zero"), folder}) {
            SCOPED_TRACE(std::string(r.name) + " " + target.toStdString());
            if (!QFile::exists(target))
                continue;
            EXPECT_FALSE(r.read(target));
        }
    }
    // The pipe was never opened and is still one.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
