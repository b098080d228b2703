// The parameter-file dialog on a simulated spectrometer: importing a ".usp" file (read
// only), the messages for files it refuses, and writing the seven pages with a pause
// after each.
#include "updateInterfaceProbe.h"
#include "ScriptedPrompter.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"
#include "ui/devices/updateInterface.h"
#include "measurement/SessionSpectrometers.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

QByteArray uspContent(const QString &line2, const QString &line18 = "Enabled,Disabled,300,70000")
{
    QStringList lines;
    for (int n = 1; n <= 22; ++n) {
        if (n == 2)
            lines << "Model=" + line2;
        else if (n == 18)
            lines << "Flags=" + line18;
        else if (n == 22)
            lines << "Pixels=1,2,3,";
        else
            lines << QString("Key%1=V%1").arg(n);
    }
    // Joining puts 21 line breaks between the 22 lines, and the last one is added by hand so that
    // the file ends in a line break.
    return lines.join('\n').toUtf8() + '\n';
}

// Opens one simulated spectrometer with a single channel and 512 pixels, and keeps its key for the
// dialog's device list. Questions go to the scripted prompter, and the parameter files are written
// to a temporary folder.
class UpdateInterfaceTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        Prompter::setInstance(&prompter);
        folder = TestSupport::makeTempDir("usp-dialog");
        ZelSimDeviceScript script;
        script.channels = {ZelSimDeviceScript::Channel{"SIM512", "SIB~P001"}};
        script.pixelCount = 512;
        key = openUsb(0, script);
    }
    void TearDown() override
    {
        // The shared instance points at this fixture's member, so it is cleared before that member
        // is destroyed.
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
    }

    // Returns the full path for use as a prompter answer. The file is closed when the local QFile
    // goes out of scope, so its content is complete on disk before the dialog opens it.
    QString write(const QString &name, const QByteArray &content)
    {
        QFile file(folder + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    // A file that cannot be opened gives an empty array instead of a hash.
    static QByteArray hashOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    }

    ScriptedPrompter prompter;
    SessionSpectrometers spectrometers;
    QString folder;
    QString key;
};

TEST_F(UpdateInterfaceTest, ShowsTheListedDevicesAndItsRows)
{
    // Only the first key belongs to an opened device. The second is listed all the same, so the
    // combo box shows the keys it was handed, and the first one is preselected.
    updateInterface dialog(spectrometers, {key, "OTHER-KEY"});
    ASSERT_EQ(updateInterfaceProbe::deviceCombo(dialog)->count(), 2);
    EXPECT_EQ(updateInterfaceProbe::deviceCombo(dialog)->currentText(), key);
    EXPECT_EQ(updateInterfaceProbe::importButton(dialog)->text(), QString("导入文件"));
    EXPECT_EQ(updateInterfaceProbe::writeButton(dialog)->text(), QString("写入文件"));
    EXPECT_EQ(updateInterfaceProbe::cancelButton(dialog)->text(), QString("取消"));
    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("设备："));
    EXPECT_TRUE(labels.contains("路径"));
}

TEST_F(UpdateInterfaceTest, ImportReadsTheFileAndLeavesItAsItWas)
{
    const QString path = write("params.usp", uspContent("Model X"));
    // Taken before the dialog touches the file and compared after the import, to prove that
    // importing does not rewrite it.
    const QByteArray before = hashOf(path);
    updateInterface dialog(spectrometers, {key});
    prompter.pathAnswers = QStringList{path};
    EXPECT_TRUE(dialog.readUSP());
    EXPECT_EQ(updateInterfaceProbe::pathLabel(dialog)->text(), path);
    EXPECT_EQ(dialog.parameters().texts.value(1), QString("Model X"));
    ASSERT_EQ(prompter.prompts.size(), 2); // the file dialog, then the notice
    EXPECT_EQ(prompter.prompts[1].title, QString("完成"));
    EXPECT_EQ(prompter.prompts[1].text, QString("导入完成"));
    EXPECT_EQ(hashOf(path), before);
    EXPECT_EQ(QFile(path).size(), uspContent("Model X").size());
}

TEST_F(UpdateInterfaceTest, ACancelledOrMissingFileChangesNothing)
{
    updateInterface dialog(spectrometers, {key});
    EXPECT_FALSE(dialog.readUSP()); // cancelled
    prompter.pathAnswers = QStringList{folder + "/gone.usp"};
    // The result tells whether a file was chosen, not whether it was imported: cancelling gives
    // false, while a path that does not exist gives true and still leaves the parameters empty.
    EXPECT_TRUE(dialog.readUSP());
    EXPECT_TRUE(dialog.parameters().isEmpty());
    EXPECT_TRUE(updateInterfaceProbe::pathLabel(dialog)->text().isEmpty());
    // Neither case raises a warning; the file questions themselves are the only prompts.
    for (const auto &prompt : prompter.prompts)
        EXPECT_EQ(prompt.kind, QString("open"));
}

TEST_F(UpdateInterfaceTest, AMalformedFileIsRefusedWithAMessage)
{
    struct Row
    {
        const char *name;
        QByteArray content;
        const char *message;
    };
    QByteArray noEquals = uspContent("Model X");
    noEquals.replace("Key4=V4", "Key4 V4");
    // Each row breaks one rule. The first file has 2 lines, its final line break not counting as a
    // third; the third has 3 flag values instead of 4; the last has a text of 16 characters where
    // 15 bytes are allowed.
    const QList<Row> rows = {
        {"short", "A=1\nB=2\n", "参数文件只有2行，至少需要22行"},
        {"no equals", noEquals, "参数文件第4行缺少“=”"},
        {"three flags", uspContent("M", "Enabled,Enabled,1"), "参数文件第18行应有4个以“,”分隔的值"},
        {"long text", uspContent("0123456789ABCDEF"), "参数文件第2行的文本超过15字节"},
    };
    updateInterface dialog(spectrometers, {key});
    // A good import comes first, so that every refusal below can be seen to keep the earlier
    // parameters and path.
    prompter.pathAnswers = QStringList{write("good.usp", uspContent("Kept"))};
    ASSERT_TRUE(dialog.readUSP());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row so that index 0 is the file question and index 1 the warning.
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{write(QString("%1.usp").arg(row.name), row.content)};
        EXPECT_TRUE(dialog.readUSP());
        ASSERT_EQ(prompter.prompts.size(), 2);
        EXPECT_EQ(prompter.prompts[1].kind, QString("warning"));
        EXPECT_EQ(prompter.prompts[1].title, QString("错误"));
        EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8(row.message));
        EXPECT_EQ(dialog.parameters().texts.value(1), QString("Kept"));
        EXPECT_TRUE(updateInterfaceProbe::pathLabel(dialog)->text().endsWith("good.usp"));
    }
}

TEST_F(UpdateInterfaceTest, WritingIsRefusedBeforeAnImport)
{
    updateInterface dialog(spectrometers, {key});
    updateInterfaceProbe::writeButton(dialog)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString("请先导入文件"));
    // The refusal comes before the first page, so the device's memory is not touched.
    EXPECT_EQ(sdk->callCount("writeEEPROMSlot", 0), 0);
}

TEST_F(UpdateInterfaceTest, WritesTheSevenPagesWithAPauseAfterEach)
{
    updateInterface dialog(spectrometers, {key});
    prompter.pathAnswers = QStringList{write("params.usp", uspContent("Model X"))};
    ASSERT_TRUE(dialog.readUSP());
    QVector<int> pauses;
    // Replaces the real wait with a recorder, so the test sees each requested length without
    // spending the time. It has to be set before the click, because the whole write runs inside
    // it.
    dialog.setPagePause([&](int ms) { pauses << ms; });
    prompter.prompts.clear();
    updateInterfaceProbe::writeButton(dialog)->click();
    // Seven pauses of 300 ms for seven pages, so the last page is followed by a pause as well.
    EXPECT_EQ(pauses, QVector<int>(7, 300));
    EXPECT_EQ(sdk->callCount("writeEEPROMSlot", 0), 7);
    // Text shorter than its page is filled up with zero bytes: "Model X" has 7 characters and gets
    // 8 zeros to reach 15.
    EXPECT_EQ(sdk->eepromSlot(0, 1), QByteArray("Model X").leftJustified(15, '\0'));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("完成"));
    EXPECT_EQ(prompter.prompts[0].text, QString("写入设备成功"));
}

TEST_F(UpdateInterfaceTest, AFailedPageStopsTheWriteAndIsNamed)
{
    updateInterface dialog(spectrometers, {key});
    prompter.pathAnswers = QStringList{write("params.usp", uspContent("Model X"))};
    ASSERT_TRUE(dialog.readUSP());
    int pauses = 0;
    // The pause follows the write, so arming the fault in the fifth pause lets five pages through
    // and makes the sixth write fail.
    dialog.setPagePause([&](int) {
        if (++pauses == 5)
            sdk->failNext(0, "writeEEPROMSlot", 9);
    });
    prompter.prompts.clear();
    updateInterfaceProbe::writeButton(dialog)->click();
    // Five good writes plus the failed one make six; the seventh page is not attempted.
    EXPECT_EQ(sdk->callCount("writeEEPROMSlot", 0), 6);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("warning"));
    // The number in the message is the page's own, not its place in the sequence: the sixth write
    // is reported as page 17.
    EXPECT_EQ(prompter.prompts[0].text, QString("第17页写入设备失败"));
    EXPECT_FALSE(prompter.texts().contains("写入设备成功"));
}

TEST_F(UpdateInterfaceTest, TheDefaultPauseKeepsTheDialogLive)
{
    updateInterface dialog(spectrometers, {key});
    prompter.pathAnswers = QStringList{write("params.usp", uspContent("Model X"))};
    ASSERT_TRUE(dialog.readUSP());
    // The fixture shortens the fixed waits; the write still pauses after each page.
    updateInterfaceProbe::writeButton(dialog)->click();
    // No pause function was set here, so the dialog's own waiting ran between the pages, and all
    // seven were still written.
    EXPECT_EQ(sdk->callCount("writeEEPROMSlot", 0), 7);
    EXPECT_TRUE(prompter.texts().contains("写入设备成功"));
}

} // namespace
