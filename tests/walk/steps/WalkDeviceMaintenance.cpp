// The device maintenance dialogs walked from the window: the drift dialog's coefficient and live
// temperature, the advanced settings read from the spectrometer and one applied change, and the
// parameter file that F1 imports and writes into the spectrometer's EEPROM pages.
#include "updateInterfaceProbe.h"
#include "CompensationDriftSettingProbe.h"
#include "../WalkDriver.h"
#include "SpectrumAdvancedSettingDialogProbe.h"
#include "../WalkDialogPrompter.h"

#include "ui/devices/CompensationDriftSetting.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "ui/devices/SpectrumAdvancedSettingDialog.h"
#include "ui/devices/updateInterface.h"
#include "app/WorkbenchState.h"

#include <functional>
#include "MainWindowProbe.h"

namespace {

// Goes through press and release events rather than calling click(), so a disabled or unreachable
// button does not react, as it would not for a user.
void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A parameter file of 22 lines: five texts, the flags and numbers of pages 17 and 80.
QByteArray parameterFileContent()
{
    QStringList lines;
    const QStringList texts = {"SN=WALK-0001", "Model=SIM512", "Sensor=KM4402", "Date=2026-12-18", "Note=walk"};
    for (int n = 1; n <= 22; ++n) {
        if (n <= 5)
            lines << texts[n - 1];
        else if (n == 18)
            lines << "Shutter=Enabled,Disabled,300,70000";
        else if (n == 22)
            lines << "Pixels=11,22,33,";
        else
            lines << QString("Reserved%1=0").arg(n);
    }
    return lines.join("\r\n").toUtf8() + "\r\n";
}

// Asks for 15 bytes at most into a zeroed buffer of 16. A negative count, should the read report
// one, becomes an empty array, which no comparison in the F1 step accepts. The returned array
// holds its own copy of the bytes.
QByteArray readPage(const QString &key, int slot)
{
    uint8_t bytes[16] = {};
    const int n = SpectrometerManager::getInstance()->readEEPROMSlot(key, slot, bytes, 15);
    return QByteArray(reinterpret_cast<const char *>(bytes), qMax(0, n));
}

} // namespace

// Each step puts a dialog-driving prompter in place of the session's, sets its drive callback and
// only then triggers the dialog. The callback runs while the press is still in progress, so what
// follows the press sees the dialog already finished.
void walkDeviceMaintenance(Walk::Driver &d)
{
    using Walk::expect;
    using Walk::Failure;

    d.step("设置温度偏移补偿: the drift coefficient and the live temperature", [&](QJsonObject &s) {
        Walk::DialogDrivingPrompter dialogs(d.prompter);
        // Declared after dialogs, so it is destroyed first, and the swap ends while the prompter
        // it refers to still exists.
        Walk::PrompterSwap swap(&dialogs, d.prompter);
        const QString key = d.panel()->selectedDeviceKey();
        // Registered ahead of the press, because the question comes before the dialog and would
        // otherwise meet no prepared answer.
        d.prompter->answer(QString::fromUtf8("如果您的光谱仪不支持温漂设置"), QMessageBox::Yes);
        // Captures by reference, which holds because the callback is used only while this step's
        // locals are alive. A dialog of another type makes the cast give null and is left
        // undriven; the title list checked after the press shows it.
        dialogs.drive = [&](QDialog *dialog) {
            auto *drift = qobject_cast<CompensationDriftSetting *>(dialog);
            if (!drift)
                return;
            // Emptied first, so that any text found afterwards comes from the click on the get
            // button and not from the dialog's opening.
            CompensationDriftSettingProbe::coefficientEdit(*drift)->clear();
            click(CompensationDriftSettingProbe::getButton(*drift));
            expect("获取温漂系数", "the coefficient as a number", [&] { return !CompensationDriftSettingProbe::coefficientEdit(*drift)->text().isEmpty(); },
                   [&] { return "\"" + CompensationDriftSettingProbe::coefficientEdit(*drift)->text() + "\""; });
            click(CompensationDriftSettingProbe::onRadio(*drift));
            // The label must carry its prefix and the status bar must show the very same text, so
            // a label that was merely filled with something does not pass.
            expect("实时获取温度 开", "the temperature in the dialog and in the status bar",
                   [&] { return CompensationDriftSettingProbe::temperatureLabel(*drift)->text().startsWith(QString::fromUtf8("当前温度:"))
                                && MainWindowProbe(d.window).statusLine().temperatureLabel()->text() == CompensationDriftSettingProbe::temperatureLabel(*drift)->text(); },
                   [&] { return "\"" + CompensationDriftSettingProbe::temperatureLabel(*drift)->text() + "\" / \"" + MainWindowProbe(d.window).statusLine().temperatureLabel()->text() + "\""; });
            s["coefficient"] = CompensationDriftSettingProbe::coefficientEdit(*drift)->text();
            s["temperature"] = CompensationDriftSettingProbe::temperatureLabel(*drift)->text();
            d.screenshot("drift-dialog");
            // Switched off only after both texts were recorded. The effect is checked below, on
            // the window's state, once the dialog has closed.
            click(CompensationDriftSettingProbe::offRadio(*drift));
        };
        d.press(d.action("temDriftSettingAct", "设置温度偏移补偿"));
        // This also catches a dialog that did not open: the callback would not have run, and its
        // expectations would have been skipped in silence. The lists must be equal, so a second
        // dialog fails too.
        if (dialogs.dialogs != QStringList{QString::fromUtf8("温漂控制")})
            throw Failure("设置温度偏移补偿", "the dialog \"温漂控制\" after the question", dialogs.dialogs.join(", "));
        if (MainWindowProbe(d.window).workbenchState().showDeviceTemperature())
            throw Failure("实时获取温度 关", "the live temperature off", "still on");
        s["device"] = key;
    });

    d.step("高级设置: the spectrometer's settings read and one change applied", [&](QJsonObject &s) {
        Walk::DialogDrivingPrompter dialogs(d.prompter);
        Walk::PrompterSwap swap(&dialogs, d.prompter);
        const QString key = d.panel()->selectedDeviceKey();
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        // Kept from before the dialog opens: it decides which way the filter is switched and what
        // it has to return to.
        const uint8_t lowpassBefore = manager->getLowpassFilterEnable(key);
        dialogs.drive = [&](QDialog *dialog) {
            auto *advanced = qobject_cast<SpectrumAdvancedSettingDialog *>(dialog);
            if (!advanced)
                return;
            click(SpectrumAdvancedSettingDialogProbe::readButton(*advanced));
            click(SpectrumAdvancedSettingDialogProbe::readClockButton(*advanced));
            expect("读取", "the device clock as a date", [&] { return SpectrumAdvancedSettingDialogProbe::clockLabel(*advanced)->text().contains('/'); },
                   [&] { return "\"" + SpectrumAdvancedSettingDialogProbe::clockLabel(*advanced)->text() + "\""; });
            s["clock"] = SpectrumAdvancedSettingDialogProbe::clockLabel(*advanced)->text();
            // Sets the opposite of the device's state, so there is a real change to apply: 0
            // before gives a checked box and an expected 1, any other value gives an unchecked box
            // and an expected 0.
            SpectrumAdvancedSettingDialogProbe::lowpassCheck(*advanced)->setChecked(lowpassBefore == 0);
            click(SpectrumAdvancedSettingDialogProbe::applyButton(*advanced));
            // Asks the manager for the device's value rather than looking at the check box, which
            // would show the new mark even if nothing had been applied.
            expect("低通滤波 applied", "the device's low-pass filter switched",
                   [&] { return manager->getLowpassFilterEnable(key) == (lowpassBefore == 0 ? 1 : 0); },
                   [&] { return QString("low-pass %1").arg(manager->getLowpassFilterEnable(key)); });
            d.screenshot("advanced-settings");
            // Back as it was, so the steps after this one see the device unchanged.
            SpectrumAdvancedSettingDialogProbe::lowpassCheck(*advanced)->setChecked(lowpassBefore != 0);
            click(SpectrumAdvancedSettingDialogProbe::okButton(*advanced));
        };
        d.press(d.action("spectrumAdvancedSettingAct", "高级设置"));
        if (dialogs.dialogs != QStringList{QString::fromUtf8("光谱仪高级设置")})
            throw Failure("高级设置", "the dialog \"光谱仪高级设置\" after the question", dialogs.dialogs.join(", "));
        // Checked after the dialog has closed, since the restored mark goes out with the OK button
        // and not with the apply button used before.
        expect("确定", "the low-pass filter as before", [&] { return manager->getLowpassFilterEnable(key) == lowpassBefore; },
               [&] { return QString("low-pass %1").arg(manager->getLowpassFilterEnable(key)); });
    });

    d.step("F1: a parameter file written into the spectrometer's EEPROM pages", [&](QJsonObject &s) {
        Walk::DialogDrivingPrompter dialogs(d.prompter);
        Walk::PrompterSwap swap(&dialogs, d.prompter);
        const QString key = d.panel()->selectedDeviceKey();
        // Set before the dialog appears, because its import button asks the prompter for the file.
        dialogs.offeredFile = d.file("walk-parameters.usp");
        {
            // The extra block closes and so flushes the file before the dialog reads it.
            QFile file(dialogs.offeredFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(parameterFileContent()) < 0)
                throw Failure("writing the parameter file", "a file in the walk's folder", file.errorString());
        }
        dialogs.drive = [&](QDialog *dialog) {
            auto *parameters = qobject_cast<updateInterface *>(dialog);
            if (!parameters)
                return;
            click(updateInterfaceProbe::importButton(*parameters));
            expect("导入文件", "the file's path shown", [&] { return updateInterfaceProbe::pathLabel(*parameters)->text() == dialogs.offeredFile; },
                   [&] { return "\"" + updateInterfaceProbe::pathLabel(*parameters)->text() + "\""; });
            click(updateInterfaceProbe::writeButton(*parameters));
            d.screenshot("parameter-file");
            // The file was written to the device by the click before; cancel merely closes the
            // dialog so that the key press below can return.
            click(updateInterfaceProbe::cancelButton(*parameters));
        };
        QTest::keyClick(d.window, Qt::Key_F1);
        // The entry joins a message's title and text with " / ", and contains compares whole
        // entries, so a different title would fail as well.
        if (!dialogs.seen.contains(QString::fromUtf8("完成 / 写入设备成功")))
            throw Failure("写入文件", "\"写入设备成功\"", dialogs.seen.join(" | "));
        // Both pages are read once, so the comparison, the failure text and the recorded results
        // speak of the same bytes.
        const QByteArray page17 = readPage(key, 17);
        const QByteArray page80 = readPage(key, 80);
        // Numbers are stored low byte first. On page 17 Enabled and Disabled are 01 and 00, 300 is
        // 0x012c and gives 2c 01, and 70000 is 0x11170, whose two low bytes are 70 11. On page 80
        // the values 11, 22 and 33 give 0b 00, 16 00 and 21 00. Page 0 holds the serial number
        // without its "SN=".
        expect("the pages read back", "page 0 \"WALK-0001\", page 17 01 00 2c 01 70 11, page 80 0b 00 16 00 21 00 ff ff",
               [&] { return readPage(key, 0).startsWith("WALK-0001") && page17.toHex().startsWith("01002c017011")
                            && page80.toHex().startsWith("0b0016002100ffff"); },
               [&] { return QString("page 17 %1, page 80 %2").arg(QString(page17.toHex()), QString(page80.toHex())); });
        s["page17"] = QString(page17.toHex());
        s["page80"] = QString(page80.toHex());
    });
}

// Registers the walk during static initialisation; the name is what the walk is known by, and the
// variable itself is not used again.
static Walk::WalkSteps registeredDeviceMaintenance("52-device-maintenance", &walkDeviceMaintenance);
