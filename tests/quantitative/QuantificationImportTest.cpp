/*
 * Runs the import of spectra against a scripted host that answers the confirmations and logs each
 * call as text, so a whole dialogue can be compared as one list of strings. The first test goes
 * through the axis units and the possible answers. The others feed readPathList() directly, with a
 * list file of mixed line ends and odd entries and with paths that give no list.
 */
#include "quantitative/pca/QuantificationImport.h"
#include "quantitative/pca/QuantificationImportHost.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Answers from a queue (No once it runs dry) and writes down every call.
class ScriptedImportHost : public QuantificationImportHost
{
public:
    bool confirmAxis(int xAxisType) override
    {
        calls << QString("ask %1").arg(xAxisType);
        // The emptiness test must come first, since takeFirst() needs a list with an element. Each
        // question uses up one answer.
        return !answers.isEmpty() && answers.takeFirst();
    }
    void clearRecords() override { calls << "clear"; }
    // Logs the axis kind and the number of files, not their names: "import 1 2" is kind 1 with two
    // files.
    void importFiles(const QStringList &files, int axisKind) override
    {
        calls << QString("import %1 %2").arg(axisKind).arg(files.size());
    }
    QList<bool> answers;
    QStringList calls;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace

TEST(QuantificationImport, ConfirmationsAndImportsPerAxisUnit)
{
    struct Case
    {
        int unit;
        QList<bool> answers;
        QStringList calls;
        bool listRead;
    };
    // Unit 1 imports as kind 1 after the first yes without clearing, then asks again and clears
    // before the second import. Its list is read even if the second answer is no. Unit 0 imports
    // as kind 2, clears after each yes and reads no list. Other units do not even ask, although
    // two answers are waiting.
    const Case cases[] = {
        {1, {true, true}, {"ask 1", "import 1 2", "ask 1", "clear", "import 1 2"}, true},
        {1, {true, false}, {"ask 1", "import 1 2", "ask 1"}, true},
        {1, {false}, {"ask 1"}, false},
        {0, {true, true}, {"ask 0", "clear", "import 2 2", "ask 0", "clear", "import 2 2"}, false},
        {0, {true, false}, {"ask 0", "clear", "import 2 2", "ask 0"}, false},
        {0, {false}, {"ask 0"}, false},
        {2, {true, true}, {}, false},
        {3, {true, true}, {}, false},
        {-1, {true, true}, {}, false},
    };
    const QString dir = TestSupport::makeTempDir("quantimport");
    const QString spectrum = dir + "/a.csv";
    writeFile(spectrum, "500,1\n501,2\n");
    const QString list = dir + "/list.csv";
    writeFile(list, (spectrum + ",10\n").toUtf8());
    for (const Case &c : cases) {
        ScriptedImportHost host;
        host.answers = c.answers;
        // A fresh object per case keeps the path list of one case out of the next.
        QuantificationImport import;
        import.run(c.unit, {list, spectrum}, host);
        EXPECT_EQ(host.calls, c.calls) << "unit " << c.unit;
        EXPECT_EQ(import.pathList(), c.listRead ? QStringList{spectrum} : QStringList()) << "unit " << c.unit;
    }
}

// Unit 1 with two yes answers would import if there were files, so the empty log comes from the
// empty file list alone.
TEST(QuantificationImport, NoFilesDoNothing)
{
    ScriptedImportHost host;
    host.answers = {true, true};
    QuantificationImport import;
    import.run(1, {}, host);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST(QuantificationImport, ListFileNamesTheExistingFilesBeforeTheFirstComma)
{
    const QString dir = TestSupport::makeTempDir("quantlist");
    // The space and the non-ASCII letters show that the path is decoded as UTF-8 and not split at
    // blanks.
    const QString a = dir + "/浓度 a.csv";
    const QString b = dir + "/b.csv";
    const QString c = dir + "/c.csv";
    const QString d = dir + "/d.csv";
    for (const QString &f : {a, b, c, d})
        writeFile(f, "1,2\n");
    // This name exists but is a folder, so a check for mere existence would let it into the
    // result.
    QDir(dir).mkdir("folder.csv");
    // The byte order mark must not become part of the first path, or that file would not be found.
    // The lone carriage return has to end its line, or b would be swallowed by the folder's entry.
    const QByteArray text = "\xEF\xBB\xBF" + a.toUtf8() + ",10,x\r\n" // BOM, Windows line end
                            + dir.toUtf8() + "/missing.csv,20\n"       // no such file
                            + ",30\n"                                  // empty first field
                            + dir.toUtf8() + "/folder.csv,40\r"        // a folder; old Mac line end
                            + b.toUtf8() + "\n"                        // no comma: the whole line
                            + "\n"                                     // blank line
                            + c.toUtf8() + ",50\r\n" + d.toUtf8() + ",60"; // no final line end
    const QString list = dir + "/list.csv";
    writeFile(list, text);
    bool opened = false;
    EXPECT_EQ(QuantificationImport::readPathList(list, &opened), (QStringList{a, b, c, d}));
    EXPECT_TRUE(opened);
}

TEST(QuantificationImport, UnreadableListFileGivesNoPaths)
{
    const QString dir = TestSupport::makeTempDir("quantlist");
    // Starts as true so that the false below must come from the call.
    bool opened = true;
    EXPECT_TRUE(QuantificationImport::readPathList(dir + "/none.csv", &opened).isEmpty());
    EXPECT_FALSE(opened);
    // A folder is not a list file either.
    opened = true;
    EXPECT_TRUE(QuantificationImport::readPathList(dir, &opened).isEmpty());
}
