// The library page's ways out: the spectrum files of a local and a cloud export, checked byte for
// byte against Python, and the handheld upload's multipart body as Python's email parser reads it.
#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "FakeLibraryServer.h"
#include "library/browser/HandheldLibraryUpload.h"
#include "library/browser/LibraryBrowserModel.h"
#include "library/browser/LibraryExport.h"
#include "LibraryTestSupport.h"
#include "LocalLibraryDialogTest.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

using LibraryTestSupport::doubles;

// An unreadable file gives a marker text, so it cannot pass for an empty file in a comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A record with the keys that the local export reads. The lengths are given apart from the arrays,
// and a length of 0 marks that kind of spectrum as absent.
QVariantMap localRecord(const QString &name, int orglength, const QVector<double> &x, const QVector<double> &y,
                        int prelength = 0, const QVector<double> &px = {}, const QVector<double> &py = {})
{
    QVariantMap r;
    r["id"] = 1;
    r["name"] = name;
    r["orglength"] = orglength;
    r["orgwavelength"] = doubles(x);
    r["orgintensity"] = doubles(y);
    r["prelength"] = prelength;
    r["prewavelength"] = doubles(px);
    r["preintensity"] = doubles(py);
    return r;
}

// Collects the progress values in the order they are reported. The list grows over several exports
// within a test unless the test clears it.
class LibraryExportTest : public LocalLibraryDialogTest
{
protected:
    QString folder = TestSupport::makeTempDir("export");
    QList<int> progress;
    std::function<void(int)> note = [this](int v) { progress << v; };
};

TEST_F(LibraryExportTest, ALocalFileEqualsPythonsGeneralFormat)
{
    LibraryBrowserModel model(libraries);
    // One record with raw points, one with processed points alone, and one with neither. The
    // second shows that the processed arrays are used when there is no raw spectrum.
    model.records = {localRecord("quartz-1", 3, {500, 501, 502}, {10, 20.5, 0.0000001}),
                     localRecord("processed", 0, {}, {}, 2, {100, 200.25}, {3, 4}),
                     localRecord("empty", 0, {}, {}, 0)};
    const LibraryBrowserModel::ExportOutcome outcome = model.exportAll(folder, QString::fromUtf8("用户类别"), note);
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(outcome.failed, 0);
    // The record without points makes no file and no progress step.
    EXPECT_EQ(progress, (QList<int>{33, 66}));
    // Local files carry the bare name of the spectrum without an extension.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"processed", "quartz-1"}));
    // The layout is a header line, one line for each point and an empty line at the end. Python
    // writes bytes here, which keeps the encoding and line ends out of the platform's hands.
    const QString expected = TestSupport::runPython(
        "import sys\n"
        "pts = [(500, 10), (501, 20.5), (502, 0.0000001)]\n"
        "sys.stdout.buffer.write(('波长,强度\\n' + ''.join('%g,%g\\n' % p for p in pts) + '\\n').encode('utf-8'))\n");
    EXPECT_EQ(readAll(QDir(folder).filePath("quartz-1")), expected.toUtf8());
    // The same content spelled out, so the expected text does not rest on the Python run alone.
    // 0.0000001 turns into 1e-07.
    EXPECT_EQ(readAll(QDir(folder).filePath("quartz-1")),
              QString::fromUtf8("波长,强度\n500,10\n501,20.5\n502,1e-07\n\n").toUtf8());
    EXPECT_EQ(readAll(QDir(folder).filePath("processed")), QString::fromUtf8("波长,强度\n100,3\n200.25,4\n\n").toUtf8());
}

TEST_F(LibraryExportTest, OnlyTheOperatorsOwnCategoriesAreExported)
{
    LibraryBrowserModel model(libraries);
    model.records = {localRecord("quartz", 1, {1}, {2})};
    // The entry for all categories, three of the built-in ones, and texts that are empty or blank
    // are refused.
    for (const char *category : {"所有类别", "毒品", "爆炸物", "未知", "", " "}) {
        const LibraryBrowserModel::ExportOutcome outcome = model.exportAll(folder, QString::fromUtf8(category), note);
        EXPECT_TRUE(outcome.refused) << category;
    }
    // The model holds a record that could be written, so an empty folder shows that the refusal
    // comes before the first file.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(model.exportAll(folder, QString::fromUtf8("其他"), note).refused);
    // A category the operator named in any language is the operator's own.
    for (const char *category : {"My minerals", "Mes minéraux", "我的样品"})
        EXPECT_FALSE(model.exportAll(folder, QString::fromUtf8(category), note).refused) << category;
}

TEST_F(LibraryExportTest, NamesStayInsideTheFolder)
{
    LibraryBrowserModel model(libraries);
    // Names with a path separator, a colon, a tab or a step to the parent folder, and names that
    // collide. The second "twin" needs a suffix, and the suffixed name may be the very one that
    // the later "twin-2" asks for.
    for (const char *name : {"a/b", "..", "x:y", "tab\there", "twin", "twin", "twin-2", "../escape"})
        model.records << localRecord(QString::fromUtf8(name), 1, {1}, {2});
    const LibraryBrowserModel::ExportOutcome outcome = model.exportAll(folder, QString::fromUtf8("用户"), note);
    EXPECT_EQ(outcome.written, 8);
    // Hidden files are listed too, because a name that starts with a dot would otherwise escape
    // the count.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(files.size(), 8) << files.join(" | ").toStdString();
    EXPECT_TRUE(files.contains("twin"));
    EXPECT_TRUE(files.contains("twin-2"));
    // Either way of finding a free name will do, as long as the third file does not overwrite one
    // of the other two.
    EXPECT_TRUE(files.contains("twin-2-2") || files.contains("twin-3")) << files.join(" | ").toStdString();
    for (const QString &f : files)
        EXPECT_FALSE(f.contains('/') || f.contains(':') || f == ".." || f.contains('\t')) << f.toStdString();
    // Nothing landed beside the folder.
    EXPECT_EQ(QDir(QFileInfo(folder).path()).entryList(QDir::Files).size(), 0);
}

TEST_F(LibraryExportTest, AnUnwritableTargetIsCountedAndTheOthersWritten)
{
    LibraryBrowserModel model(libraries);
    model.records = {localRecord("blocked", 1, {1}, {2}), localRecord("fine", 1, {1}, {2})};
    // A folder in the way of the file: the replacement cannot take its place.
    ASSERT_TRUE(QDir(folder).mkpath("blocked/inside"));
    const LibraryBrowserModel::ExportOutcome outcome = model.exportAll(folder, QString::fromUtf8("用户"), note);
    EXPECT_EQ(outcome.failed, 1);
    // The record that fails comes first, so this also shows that the export goes on after a
    // failure.
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(progress.last(), 100);
    // The escaped bytes are the UTF-8 form of the header line used in the local export above.
    EXPECT_EQ(readAll(QDir(folder).filePath("fine")), QByteArray("\xe6\xb3\xa2\xe9\x95\xbf,\xe5\xbc\xba\xe5\xba\xa6\n1,2\n\n"));
}

TEST_F(LibraryExportTest, CloudFilesOnePerListedSpectrum)
{
    FakeLibraryServer server;
    ASSERT_TRUE(server.isRunning());
    // The failing request is counted from one: the third download fails, which is the entry with
    // id 5002, and its file is missing from the list below.
    server.setLibrary(QJsonObject{{"spectra", 4},
                                  {"records", 3},
                                  {"points", 8},
                                  {"seed", 4},
                                  {"fail", QJsonObject{{"/api/spectrasync", QJsonArray{3}}}}});
    ASSERT_TRUE(logInToServer(server, QJsonArray()));
    server.clearAnswers();
    LibraryBrowserModel model(libraries);
    LibraryBrowserModel::Query all;
    // The export works on what the model has listed, so a search has to come first.
    model.search(all);
    ASSERT_EQ(model.records.size(), 4);
    // An empty category is accepted here, while the local export refuses it.
    const LibraryBrowserModel::ExportOutcome outcome = model.exportAll(folder, QString(), note);
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(outcome.failed, 1); // entry 3 never arrives
    // Four entries make steps of 25. The failed entry has its step as well, so the progress
    // reaches 100.
    EXPECT_EQ(progress, (QList<int>{25, 50, 75, 100}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"5000.csv", "5001.csv", "5003.csv"}));
    // No header, the processed arrays of the generated spectrum, Python's '%g'.
    const QString expected = TestSupport::runPython(
        "import sys\nsys.path.insert(0, sys.argv[1])\nimport library_generator as g\n"
        "a = g.spectrum_arrays(1, 8, 4)\n"
        "sys.stdout.write(''.join('%g,%g\\n' % p for p in zip(a['ramanshift'], a['ramanspec'])))\n",
        {TestSupport::sourceDir() + "/tests/library"});
    EXPECT_EQ(readAll(QDir(folder).filePath("5001.csv")), expected.toUtf8());

    // The detection view goes through the records as received.
    progress.clear();
    const QString records = TestSupport::makeTempDir("records");
    model.setView(LibraryBrowserModel::DetectionView);
    model.search(all);
    // A category is not asked for in this view either, and the files are named by the ids of the
    // records.
    EXPECT_EQ(model.exportAll(records, QString(), note).written, 3);
    EXPECT_EQ(QDir(records).entryList(QDir::Files), (QStringList{"9000.csv", "9001.csv", "9002.csv"}));
    EXPECT_EQ(progress.last(), 100);
}

TEST(HandheldLibraryUploadTest, TheBodyAsPythonsEmailParserReadsIt)
{
    QByteArray file;
    // As 7 and 256 have no common factor, the values run through all 256 bytes before they repeat.
    // Zero bytes, carriage returns and line feeds are thus in the file, and a body handled as text
    // would damage them.
    for (int i = 0; i < 3000; ++i)
        file.append(char(i * 7 % 256));
    // A line that looks like a delimiter must be kept as content and must not end the part.
    file.append("\r\n--not-a-boundary\r\n");
    // A fixed seed gives the same boundary on each run.
    QRandomGenerator random(17);
    const QByteArray boundary = HandheldLibraryUpload::boundaryFor(file, random);
    EXPECT_TRUE(QRegularExpression("^-{27}[0-9]+$").match(QString::fromLatin1(boundary)).hasMatch()) << boundary.constData();
    EXPECT_FALSE(file.contains(boundary));
    const QByteArray body = HandheldLibraryUpload::body(boundary, file);
    const QString dir = TestSupport::makeTempDir("upload");
    QFile out(dir + "/body");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(body);
    out.close();
    QFile lib(dir + "/file");
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write(file);
    lib.close();
    // The body has no header of its own, so the script puts a Content-Type line with the boundary
    // in front of it for the parser. It prints five lines: the parts, the two text values, whether
    // the file's hash agrees, and the framing at both ends. The hash avoids sending binary data
    // through the output.
    const QString answer = TestSupport::runPython(R"PY(
import sys, hashlib
from email.parser import BytesParser
from email import policy
body = open(sys.argv[1], 'rb').read()
data = open(sys.argv[2], 'rb').read()
b = sys.argv[3]
msg = BytesParser(policy=policy.HTTP).parsebytes(('Content-Type: multipart/form-data; boundary=%s\r\n\r\n' % b).encode() + body)
parts = list(msg.iter_parts())
out = []
for p in parts:
    out.append('%s|%s|%s' % (p.get_param('name', header='content-disposition'), p.get_filename(), 'content-type' in p))
print(';'.join(out))
print(parts[0].get_payload(decode=True).decode('utf-8'))
print(parts[1].get_payload(decode=True).decode('utf-8'))
print(hashlib.sha256(parts[2].get_payload(decode=True)).hexdigest() == hashlib.sha256(data).hexdigest())
lines = body.split(b'\r\n')
print(lines[0] == b'--' + b.encode(), body.endswith(b'\r\n--' + b.encode() + b'--\r\n'), body.count(b'Content-Type'))
)PY",
                                                  {dir + "/body", dir + "/file", QString::fromLatin1(boundary)});
    // Three parts in this order, with a file name on the last alone. None has a Content-Type line,
    // which the final 0 confirms for the body as a whole.
    EXPECT_EQ(answer.trimmed().split('\n'),
              (QStringList{"name|None|False;visibility|None|False;upfile|speclib.db|False", "文件名称", "0", "True",
                           "True True 0"}));
    // The layout itself, byte for byte.
    const QByteArray head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"name\"\r\n"
                            "Content-Transfer-Encoding: 8bit\r\n\r\n" + QString::fromUtf8("文件名称").toUtf8() + "\r\n--" +
                            boundary + "\r\n";
    EXPECT_TRUE(body.startsWith(head));
    // The request is built and inspected but not sent, so nothing has to listen at this address.
    const QNetworkRequest request = HandheldLibraryUpload::request(QUrl("http://127.0.0.1:9"), boundary, body.size());
    EXPECT_EQ(request.header(QNetworkRequest::ContentTypeHeader).toByteArray(), "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(request.header(QNetworkRequest::ContentLengthHeader).toLongLong(), body.size());
    // The two headers checked above are the whole list; another one added to the request would
    // fail here.
    EXPECT_EQ(request.rawHeaderList().size(), 2);
}

// Two generators with the same seed draw the same numbers. The first tells which boundary will be
// drawn first; the file then contains just that one, so the second generator has to reject it and
// draw again.
TEST(HandheldLibraryUploadTest, ABoundaryFoundInTheFileIsDrawnAgain)
{
    QRandomGenerator probe(5);
    const QByteArray first = HandheldLibraryUpload::boundaryFor(QByteArray(), probe);
    QRandomGenerator random(5);
    const QByteArray chosen = HandheldLibraryUpload::boundaryFor("xx" + first + "yy", random);
    EXPECT_NE(chosen, first);
    // The three numbers are joined without padding or separators after 27 dashes.
    EXPECT_EQ(HandheldLibraryUpload::boundary(1, 22, 333), QByteArray(27, '-') + "122333");
}

} // namespace
