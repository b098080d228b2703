// An import the operator stops is stopped, while the file is read or parsed: by the progress
// window's Cancel, Escape or its close, in every interface language; no record is added, the read
// bytes are freed and the operator is told it was cancelled.
#include "RecordTestHost.h"

#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"
#include "app/FixedWaits.h"
#include "fileformats/ImportFileRead.h"
#include "app/Translation.h"
#include "app/TipSink.h"
#include "app/WorkbenchCodes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

namespace {

class ImportCancels : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        dir = TestSupport::makeTempDir("import-cancel");
        FileReaderManager::resetInstance();
        reader = FileReaderManager::getInstance();
        reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*host)));
    }
    void TearDown() override
    {
        FileReaderManager::resetInstance();
        RecordPageFixture::TearDown();
    }

    // A table of lines points long: a spectrum file of the size a long scan writes.
    QString bigCsv(int lines)
    {
        const QString path = dir + "/big.csv";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Wavelength,Count\n");
        QByteArray chunk;
        for (int i = 0; i < lines; ++i) {
            chunk += QByteArray::number(400.0 + i * 1e-4, 'f', 4) + ',' + QByteArray::number(i % 1000) + '\n';
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
        return path;
    }

    QString dir;
    FileReaderManager *reader = nullptr;
};

} // namespace

// The program's own progress window, as the operator sees it: a Cancel button in the interface's
// language; the button, Escape and closing the window each stop the parse under way.
TEST_F(ImportCancels, theProgressWindowsCancelEscapeAndCloseStopTheParse)
{
    const QString path = bigCsv(10000000);
    prompter.realProgressWindows = true;
    // The window shows at once, not after its half second.
    const double scale = FixedWaits::scale();
    FixedWaits::setScale(0.01);
    struct Way
    {
        const char *name;
        int language; // 0 Simplified, 2 Traditional, 3 English
        const char *cancelText;
        std::function<void(QProgressDialog *)> act;
    };
    const Way ways[] = {
        {"the Cancel button", 0, "取消", [](QProgressDialog *d) {
             auto *button = d->findChild<QPushButton *>();
             ASSERT_NE(button, nullptr);
             button->click();
         }},
        {"Escape", 3, "Cancel", [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"closing the window", 2, "取消", [](QProgressDialog *d) { d->close(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        QTranslator translator;
        if (way.language != 0) {
            ASSERT_TRUE(Translation::load(translator, way.language));
            QCoreApplication::installTranslator(&translator);
        }
        prompter.prompts.clear();
        QString buttonText;
        bool buttonShown = false;
        int valueAtCancel = -1;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(w);
                if (!d || !d->isVisible() || valueAtCancel >= 0)
                    continue;
                if (auto *button = d->findChild<QPushButton *>()) {
                    buttonText = button->text();
                    buttonShown = button->isVisible();
                }
                // Past the read (its first fifth) and inside the parse.
                if (d->value() >= 400) {
                    valueAtCancel = d->value();
                    way.act(d);
                }
            }
        });
        look.start(10);
        const int before = host->store.count();
        reader->importSpectrumFiles("CSV File(*.csv)", {path}, ImportAxisWavelength);
        look.stop();
        const QString cancelled = ImportFileRead::cancelledText();
        QCoreApplication::removeTranslator(&translator);
        EXPECT_EQ(buttonText, QString::fromUtf8(way.cancelText));
        EXPECT_TRUE(buttonShown);
        EXPECT_GE(valueAtCancel, 400);
        EXPECT_LT(valueAtCancel, 1000);
        EXPECT_EQ(host->store.count(), before);
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "warning");
        EXPECT_TRUE(prompter.prompts[0].text.endsWith(path + QStringLiteral("：") + cancelled))
            << prompter.prompts[0].text.toStdString();
    }
    FixedWaits::setScale(scale);
}

// A large file cancelled while it is parsed (the bar past the read's fifth): no record, and the
// operator told it was cancelled; for the text and JCAMP-DX parses.
TEST_F(ImportCancels, anImportCancelledDuringItsParseAddsNothing)
{
    struct Big
    {
        const char *name;
        const char *type;
        QByteArray head;
        QByteArray tail;
    };
    const Big files[] = {
        {"big.csv", "CSV File(*.csv)", "Wavelength,Count\n", ""},
        {"big.jdx", "JCAMP - DX(*.dx *.jdx)",
         "##TITLE=big\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=UV/VIS SPECTRUM\r\n##XUNITS=NANOMETERS\r\n##YUNITS=COUNTS\r\n"
         "##NPOINTS=3000000\r\n##XYDATA=(XY..XY)\r\n",
         "##END=\r\n"},
    };
    for (const Big &b : files) {
        SCOPED_TRACE(b.name);
        const QString path = dir + "/" + b.name;
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(b.head);
            QByteArray chunk;
            for (int i = 0; i < 3000000; ++i) {
                chunk += QByteArray::number(400.0 + i * 1e-4, 'f', 4) + (b.tail.isEmpty() ? "," : " ")
                         + QByteArray::number(i % 1000) + "\n";
                if (chunk.size() > (1 << 20)) {
                    f.write(chunk);
                    chunk.clear();
                }
            }
            f.write(chunk);
            f.write(b.tail);
        }
        prompter.prompts.clear();
        prompter.progressSeen = -1;
        prompter.progressCancelAt = 400;
        const int before = host->store.count();
        reader->importSpectrumFiles(b.type, {path}, ImportAxisWavelength);
        prompter.progressCancelAt = -1;
        EXPECT_EQ(host->store.count(), before);
        // The bar had passed the read (the first fifth) and not reached the end.
        EXPECT_GE(prompter.progressSeen, 400);
        EXPECT_LT(prompter.progressSeen, 1000);
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "warning");
        EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("以下文件无法导入：\n") + path + QString::fromUtf8("：导入已取消，文件未读取。"));
    }
}

namespace {

// The window the import's progress stands over: it counts the closes that reach it and the
// clicks on its one button, and keeps itself open.
class ImportWindow : public QWidget, public TipSink
{
public:
    ImportWindow() : button(new QPushButton("b", this)) {}
    void showTip(const QString &, int) override {}
    QPushButton *button;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->ignore();
    }
};

} // namespace

// The close box of the window during an import cancels the import, tells nothing in a box and
// asks the window to close once the import has ended (the window's close asks its question and
// quits, as the quit command does). Meanwhile the window takes no clicks.
TEST_F(ImportCancels, theWindowsCloseBoxCancelsTheImportAndClosesTheWindowAfterIt)
{
    const QString path = bigCsv(10000000);
    const QString second = dir + "/small.csv";
    {
        QFile f(second);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,2\n3,4\n");
    }
    prompter.realProgressWindows = true;
    const double scale = FixedWaits::scale();
    FixedWaits::setScale(0.01);
    ImportWindow window;
    window.show();
    reader->setTipSink(&window);
    int clicks = 0;
    QObject::connect(window.button, &QPushButton::clicked, [&clicks] { ++clicks; });
    int closesDuringTheImport = -1;
    int valueAtClose = -1;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QProgressDialog *>(w);
            if (!d || !d->isVisible() || valueAtClose >= 0 || d->value() < 400)
                continue;
            valueAtClose = d->value();
            QTest::mouseClick(window.button, Qt::LeftButton);
            window.close();
            closesDuringTheImport = window.closes;
        }
    });
    look.start(10);
    const SpectrumImportResult result = reader->importSpectrumFiles("CSV File(*.csv)", {path, second}, ImportAxisWavelength);
    look.stop();
    EXPECT_GE(valueAtClose, 400);
    EXPECT_LT(valueAtClose, 1000);
    EXPECT_EQ(closesDuringTheImport, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(result.windowClosing);
    EXPECT_EQ(result.records, 0);
    // Neither file was added, and no box stands in the way of the window's question.
    EXPECT_EQ(host->store.count(), 0);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(window.closes, 0);
    // Once the window's loop runs again, the close reaches the window.
    for (int i = 0; i < 1000 && window.closes == 0; ++i)
        QTest::qWait(10);
    EXPECT_EQ(window.closes, 1);
    // And its button takes clicks again.
    QTest::mouseClick(window.button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    reader->setTipSink(nullptr);
    FixedWaits::setScale(scale);
}

// An Escape given to the window beneath the progress window cancels the import as the progress
// window's own Escape does (the import tells it was cancelled); no other key reaches the window.
TEST_F(ImportCancels, anEscapeToTheWindowBeneathCancelsTheImport)
{
    const QString path = bigCsv(10000000);
    prompter.realProgressWindows = true;
    const double scale = FixedWaits::scale();
    FixedWaits::setScale(0.01);
    ImportWindow window;
    window.show();
    reader->setTipSink(&window);
    int clicks = 0;
    QObject::connect(window.button, &QPushButton::clicked, [&clicks] { ++clicks; });
    int valueAtEscape = -1;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QProgressDialog *>(w);
            if (!d || !d->isVisible() || valueAtEscape >= 0 || d->value() < 400)
                continue;
            valueAtEscape = d->value();
            window.button->setFocus();
            QTest::keyClick(window.button, Qt::Key_Space);
            QTest::keyClick(window.button, Qt::Key_Escape);
        }
    });
    look.start(10);
    const SpectrumImportResult result = reader->importSpectrumFiles("CSV File(*.csv)", {path}, ImportAxisWavelength);
    look.stop();
    EXPECT_GE(valueAtEscape, 400);
    EXPECT_LT(valueAtEscape, 1000);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.windowClosing);
    EXPECT_EQ(host->store.count(), 0);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_TRUE(prompter.prompts[0].text.endsWith(path + QStringLiteral("：") + ImportFileRead::cancelledText()))
        << prompter.prompts[0].text.toStdString();
    reader->setTipSink(nullptr);
    FixedWaits::setScale(scale);
}
