/*
 * Drives the serial probe dialog against a pseudo-terminal pair, so ports can be listed and opened
 * without hardware. The environment variable TARVEX_EXTRA_SERIAL_PORTS names the port to list and
 * has to be set before the dialog is built or refreshed. Clicks on the connect button act on the
 * SerialSpectrometer singleton, whose state the tests read back, and warnings land in a scripted
 * prompter. Both are process-wide, so teardown resets them.
 */
#include "ScriptedPrompter.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "measurement/SessionSpectrometers.h"
#include "ui/devices/SerialSpectrometerProbeDialog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

class SerialProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        const QString dir = TestSupport::makeTempDir("serial-probe");
        // A failure here leaves SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(TestSupport::startPtyPair(socat, dir, &ptyA, &ptyB));
        // Only ptyA is announced; ptyB stays out of the list until RefreshRebuildsTheList swaps
        // the two.
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", ptyA.toLocal8Bit());
    }
    void TearDown() override
    {
        // The singleton outlives the fixture, so a port left open would reach the next test. It is
        // closed while socat still holds the pair.
        SerialSpectrometer::getInstance()->close();
        qunsetenv("TARVEX_EXTRA_SERIAL_PORTS");
        // Detached before the prompter member is destroyed, so no dangling pointer stays behind.
        Prompter::setInstance(nullptr);
        socat.kill();
        socat.waitForFinished();
    }
    QListWidgetItem *entryFor(QListWidget *list, const QString &port)
    {
        // Compares the stored port name, not the visible text; nullptr means the port is not
        // listed.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(SerialSpectrometerProbeDialog::PortNameRole).toString() == port)
                return list->item(i);
        return nullptr;
    }
    // Searches the whole widget tree by exact label. Tests also use the nullptr result as proof
    // that no button currently reads that way.
    QPushButton *button(QWidget *w, const QString &text)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    ScriptedPrompter prompter;
    SessionSpectrometers spectrometers;
    QProcess socat;
    QString ptyA, ptyB;
};

TEST_F(SerialProbeTest, PortWithoutDescriptionIsListedUnderItsName)
{
    SerialSpectrometerProbeDialog dialog(spectrometers);
    EXPECT_EQ(dialog.windowTitle(), "添加串口光谱仪");
    EXPECT_EQ(dialog.parent(), nullptr);
    auto *list = dialog.findChild<QListWidget *>();
    QListWidgetItem *entry = entryFor(list, ptyA);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), ptyA);
    EXPECT_EQ(entry->data(Qt::UserRole + 1).toString(), ptyA);
    // Comparing with QVariant(false) also requires the flag to be stored: an unset role gives an
    // invalid QVariant, which is not equal to it.
    EXPECT_EQ(entry->data(Qt::UserRole + 2), QVariant(false));
    auto *baud = dialog.findChild<QComboBox *>();
    EXPECT_TRUE(baud->isEditable());
    EXPECT_EQ(baud->currentText(), "115200");
    QStringList items;
    for (int i = 0; i < baud->count(); ++i)
        items << baud->itemText(i);
    EXPECT_EQ(items, (QStringList{"9600", "19200", "38400", "115200"}));
}

TEST_F(SerialProbeTest, RefreshRebuildsTheList)
{
    SerialSpectrometerProbeDialog dialog(spectrometers);
    auto *list = dialog.findChild<QListWidget *>();
    // Makes sure ptyB is absent at first, so that finding it later can only come from the refresh.
    ASSERT_EQ(entryFor(list, ptyB), nullptr);
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", ptyB.toLocal8Bit());
    QTest::mouseClick(button(&dialog, "刷新"), Qt::LeftButton);
    EXPECT_EQ(entryFor(list, ptyA), nullptr);
    ASSERT_NE(entryFor(list, ptyB), nullptr);
    EXPECT_EQ(entryFor(list, ptyB)->data(SerialSpectrometerProbeDialog::ConnectedRole), QVariant(false));
}

TEST_F(SerialProbeTest, TypedBaudReachesTheOpeningAndASecondOpeningIsRefused)
{
    SerialSpectrometerProbeDialog dialog(spectrometers);
    auto *list = dialog.findChild<QListWidget *>();
    list->setCurrentItem(entryFor(list, ptyA));
    // 57600 is not among the four offered rates, so reading it back proves that typed text is
    // used.
    dialog.findChild<QComboBox *>()->setCurrentText("57600");
    QTest::mouseClick(button(&dialog, "连接"), Qt::LeftButton);
    EXPECT_TRUE(SerialSpectrometer::getInstance()->isOpen());
    EXPECT_EQ(SerialSpectrometer::getInstance()->baudRate(), 57600);
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // The button still reads "连接" after the first success, so this click tries to open the port
    // again and draws the one warning.
    QTest::mouseClick(button(&dialog, "连接"), Qt::LeftButton);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, "错误");
    EXPECT_EQ(prompter.prompts[0].text, "串口光谱仪打开失败，请检查串口");
    EXPECT_EQ(button(&dialog, "断开连接"), nullptr); // nothing marks an entry connected
}

TEST_F(SerialProbeTest, ConnectWithoutACurrentEntryDoesNothing)
{
    SerialSpectrometerProbeDialog dialog(spectrometers);
    // The selection is cleared explicitly, so the test does not depend on whether the dialog
    // preselects an entry.
    dialog.findChild<QListWidget *>()->setCurrentItem(nullptr);
    QTest::mouseClick(button(&dialog, "连接"), Qt::LeftButton);
    EXPECT_FALSE(SerialSpectrometer::getInstance()->isOpen());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(SerialProbeTest, ClickingAnEntryShowsItsConnectButton)
{
    SerialSpectrometerProbeDialog dialog(spectrometers);
    auto *list = dialog.findChild<QListWidget *>();
    QListWidgetItem *entry = entryFor(list, ptyA);
    // The role is set by hand because connecting does not mark the entry; the button's label then
    // follows the role in both directions.
    entry->setData(SerialSpectrometerProbeDialog::ConnectedRole, true);
    dialog.onSerialItemClicked(entry);
    EXPECT_NE(button(&dialog, "断开连接"), nullptr);
    entry->setData(SerialSpectrometerProbeDialog::ConnectedRole, false);
    dialog.onSerialItemClicked(entry);
    EXPECT_NE(button(&dialog, "连接"), nullptr);
}

} // namespace
