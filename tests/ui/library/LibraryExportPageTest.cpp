// The library page's ways out, offscreen: the JCAMP-DX file of a local spectrum read back by our
// reader and by Python, the export folder and its refusal, and the upload to a fake handheld
// device (a Python peer on 127.0.0.1 that keeps each request's bytes).
#include "app/FileDialogFolders.h"
#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "app/FixedWaits.h"
#include "app/Translation.h"
#include "fileformats/JcampDx.h"
#include "ui/library/LibraryBrowserHosts.h"
#include "LibraryTestSupport.h"
#include "LocalLibraryDialogTest.h"
#include "TestSupport.h"
#include "ui/library/ViewDatabaseWidget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QNetworkAccessManager>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTranslator>

#include <memory>
#include "ViewDatabaseWidgetProbe.h"

namespace {

// The fake device, started per test in a mode ("200", "500", "close", "silent").
class FakeHandheldDevice
{
public:
    explicit FakeHandheldDevice(const QString &mode) : dir(TestSupport::makeTempDir("handheld"))
    {
        process.start("/usr/bin/python3",
                      {TestSupport::sourceDir() + "/tests/library/fake_handheld_device.py", dir, mode});
        if (process.waitForReadyRead(30000)) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("PORT "))
                port = line.mid(5).toInt();
        }
    }
    ~FakeHandheldDevice()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(10000);
    }
    QString url() const { return QString("http://127.0.0.1:%1").arg(port); }
    QByteArray request(int n) const
    {
        QFile f(dir + QString("/request-%1.bin").arg(n));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString dir;
    QProcess process;
    int port = 0;
};

class LibraryExportPageTest : public LocalLibraryDialogTest
{
protected:
    void SetUp() override
    {
        LocalLibraryDialogTest::SetUp();
        const LibraryBrowserHosts hosts{view, records, search, host};
        page = std::make_unique<ViewDatabaseWidget>(hosts, libraries);
    }
    void TearDown() override
    {
        page.reset();
        ConfigManager::getInstance()->setHandheldUrl(QString());
        ConfigManager::getInstance()->setFastSavePath(QString());
        FixedWaits::setScale(1.0);
        LocalLibraryDialogTest::TearDown();
    }
    // Only the window's progress is watched; the other neighbours are absent.
    struct Host : LibraryWindowHost
    {
        QList<int> progress;
        void updateProgress(int value) override { progress << value; }
    } host;
    LibraryViewHost view;
    LibraryRecordsHost records;
    LibrarySearchHost search;
    std::unique_ptr<ViewDatabaseWidget> page;
};

TEST_F(LibraryExportPageTest, ALocalSpectrumSavedAsJcampDx)
{
    ConfigManager::getInstance()->setOrganisationName("Lab 7");
    QVariantMap r = LibraryTestSupport::storedSpectrum("quartz", 1, 3);
    r["laserlength"] = 785;
    r["laserlevel"] = 300;
    r["intgrtime"] = 1500;
    ASSERT_TRUE(library->insertSpectrum(r));
    page->search();
    browserWidgets(page).table->setCurrentCell(0, 0);
    const QString path = TestSupport::makeTempDir("save") + "/quartz.jdx";
    prompter.pathAnswers = QStringList{path};
    page->saveSpectrum();
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().kind, "save");
    JcampDx back;
    ASSERT_TRUE(back.readFile(path.toStdWString()));
    ASSERT_EQ(back.x.size(), 3u);
    EXPECT_EQ(back.xData()[2], 102.0);
    EXPECT_EQ(back.yData()[1], 10.5);
    const QString labels = TestSupport::runPython(R"PY(
import sys, re
raw = open(sys.argv[1], 'rb').read()
lines = raw.split(b'\r\n')
labels = {}
for l in lines:
    m = re.match(rb'##([^=]+)=(.*)', l)
    if m:
        labels[m.group(1).decode().strip()] = m.group(2).decode().strip()
print(all(l.endswith(b'\r') is False for l in lines) and b'\n' not in raw.replace(b'\r\n', b''))
for k in ('TITLE', 'ORIGIN', 'OWNER', 'LASERLENGTH', 'LASERLEVEL', 'INTGRTIME'):
    print(k, labels.get(k))
print(bool(re.match(r'^\d{4}-\d\d-\d\d$', labels.get('DATE', ''))), bool(re.match(r'^\d\d:\d\d:\d\d$', labels.get('TIME', ''))))
)PY",
                                                  {path});
    EXPECT_EQ(labels.trimmed().split('\n'),
              (QStringList{"True", "TITLE quartz", "ORIGIN Lab 7", "OWNER Lab 7", "LASERLENGTH 785", "LASERLEVEL 300",
                           "INTGRTIME 1500", "True True"}))
        << [&] {
               QFile f(path);
               return f.open(QIODevice::ReadOnly) ? f.read(400).toStdString() : std::string();
           }();
    // Cancelled: nothing.
    prompter.pathAnswers.clear();
    prompter.prompts.clear();
    page->saveSpectrum();
    EXPECT_EQ(prompter.prompts.size(), 1);
    ConfigManager::getInstance()->setOrganisationName("TarvexPlus");
}

TEST_F(LibraryExportPageTest, TheExportFolderAndTheRefusal)
{
    ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum("quartz", 1, 3)));
    page->search();
    // No fast-save folder, and the exports' folder the first start's, whatever a test before this
    // one in the process exported.
    ConfigManager::getInstance()->setFastSavePath(QString());
    ConfigManager::getInstance()->setLastExportPath(FileDialogFolders::documentsFolder());
    // Cancel: a null folder, the setting unchanged.
    EXPECT_TRUE(page->chooseExportFolder().isNull());
    EXPECT_EQ(prompter.prompts.last().title, "请选择模板保存路径...");
    // Without a fast-save folder, the operator's documents folder (never the working folder).
    EXPECT_EQ(prompter.startFolders.last(), FileDialogFolders::documentsFolder());
    const QString folder = TestSupport::makeTempDir("chosen");
    prompter.pathAnswers = QStringList{folder};
    // "所有类别": refused with the message, no file.
    page->exportAllSpectrum();
    EXPECT_EQ(ConfigManager::getInstance()->getFastSavePath(), folder);
    EXPECT_EQ(prompter.titles().last(), "问题");
    EXPECT_EQ(prompter.texts().last(), "只能导出自建库");
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(page->chooseExportFolder().isNull());
    EXPECT_EQ(prompter.startFolders.last(), folder);
}

// In English the categories show in English; the export still reads their stored names: a
// category the operator named exports, "All categories" and a built-in one are refused.
TEST_F(LibraryExportPageTest, TheOperatorsOwnCategoryExportsInEnglish)
{
    QTranslator english;
    ASSERT_TRUE(Translation::load(english, 3));
    QCoreApplication::installTranslator(&english);
    ASSERT_TRUE(library->insertCategory(QVariantMap{{"name", "My minerals"}}));
    const QList<int> ids = library->getCategoryIds();
    const int own = ids.at(library->getCategoryNames().indexOf("My minerals"));
    ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum("quartz", own, 3)));
    const LibraryBrowserHosts hosts{view, records, search, host};
    page = std::make_unique<ViewDatabaseWidget>(hosts, libraries);
    QComboBox *categories = browserWidgets(page).categoryBox;
    EXPECT_EQ(categories->itemText(0), "All categories");
    const QString folder = TestSupport::makeTempDir("english");

    struct Case
    {
        QString stored;
        bool exported;
    };
    for (const Case &c : {Case{QString::fromUtf8("所有类别"), false}, Case{QString::fromUtf8("毒品"), false},
                          Case{"My minerals", true}}) {
        SCOPED_TRACE(c.stored.toStdString());
        const int index = categories->findData(c.stored);
        ASSERT_GE(index, 0);
        categories->setCurrentIndex(index);
        page->search();
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{folder};
        page->exportAllSpectrum();
        if (c.exported) {
            EXPECT_TRUE(prompter.texts().filter("Only").isEmpty()) << prompter.texts().join("|").toStdString();
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"quartz"});
        } else {
            ASSERT_FALSE(prompter.prompts.isEmpty());
            EXPECT_EQ(prompter.texts().last(), "Only your own categories can be exported");
            EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
        }
    }
    QCoreApplication::removeTranslator(&english);
}

TEST_F(LibraryExportPageTest, UploadOutcomesByDeviceAnswer)
{
    ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum("quartz", 1, 3)));
    const QString file = QDir(AppPaths::applicationDir()).filePath("speclib.db");
    struct Case
    {
        const char *mode;
        QString title;
        QString textStart;
    };
    const Case cases[] = {
        {"200", "上传成功", "文件成功上传到手持式设备，可以使用新的数据库进行分析"},
        {"500", "上传失败", "状态码：500\n文件上传到手持式设备失败"},
        // Without an answer, no status code: what failed instead, never an empty field.
        {"close", "上传失败", ""},
        {"silent", "上传失败", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        FakeHandheldDevice device(c.mode);
        ASSERT_GT(device.port, 0);
        ConfigManager::getInstance()->setHandheldUrl(device.url());
        // Only the waiting side's time-out is shortened (30 s without progress → 0.6 s).
        FixedWaits::setScale(QString(c.mode) == "silent" ? 0.02 : 1.0);
        prompter.prompts.clear();
        page->download();
        ASSERT_TRUE(TestSupport::waitFor([&] { return !prompter.prompts.isEmpty(); }));
        EXPECT_EQ(prompter.prompts[0].title, c.title);
        EXPECT_TRUE(prompter.prompts[0].text.startsWith(c.textStart)) << prompter.prompts[0].text.toStdString();
        EXPECT_FALSE(prompter.prompts[0].text.startsWith("状态码：\n")) << prompter.prompts[0].text.toStdString();
        EXPECT_FALSE(prompter.prompts[0].text.split('\n').first().trimmed().isEmpty()) << prompter.prompts[0].text.toStdString();
        EXPECT_TRUE(prompter.prompts[0].text.contains("文件")) << prompter.prompts[0].text.toStdString();
        if (QString(c.mode) == "200") {
            QFile db(file);
            ASSERT_TRUE(db.open(QIODevice::ReadOnly));
            const QByteArray bytes = db.readAll();
            const QByteArray raw = device.request(1);
            EXPECT_TRUE(raw.startsWith("POST / HTTP/1.1\r\n"));
            EXPECT_TRUE(raw.contains(bytes));
            EXPECT_TRUE(raw.contains("filename=\"speclib.db\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"));
        }
    }
    // Two uploads went through one access manager.
    EXPECT_EQ(page->findChildren<QNetworkAccessManager *>().size(), 1);
    // No address: the failure box, no request.
    ConfigManager::getInstance()->setHandheldUrl(QString());
    prompter.prompts.clear();
    page->download();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "上传失败");
    EXPECT_TRUE(prompter.prompts[0].text.startsWith("手持设备地址无效：")) << prompter.prompts[0].text.toStdString();
}

} // namespace
