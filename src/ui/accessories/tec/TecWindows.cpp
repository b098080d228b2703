/*
 * Opens the two cooler windows for the main window and returns them already shown. The settings
 * dialog is created only after its questions are answered, the multi-channel window at once.
 */
#include "ui/accessories/tec/TecWindows.h"

#include "ui/accessories/tec/MultiChannelTECSettingWidget.h"
#include "ui/widgets/Prompter.h"
#include "ui/accessories/tec/TECSettingsWidget.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

namespace {
QString text(const char *source)
{
    // Uses the main window's translation context, so these texts are looked up among its entries.
    return QCoreApplication::translate("MainWindow", source);
}
} // namespace

TECSettingsWidget *TecWindows::openTecSettings(SessionSpectrometers &spectrometers, QWidget *mainWindow,
                                               const QString &spectrometerKey, bool acquiring)
{
    Prompter *prompter = Prompter::instance();
    if (acquiring) {
        prompter->warning(mainWindow, text("警告"), text("请先停止采集。"));
        return nullptr;
    }
    if (prompter->question(mainWindow, text("TEC制冷器设置"),
                           text("仅支持制冷型光谱仪，如果您的光谱仪不是制冷型光谱仪，会造成软件卡顿，确认继续？"),
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return nullptr;
    // The values are positions in the list of button texts below, so both must be reordered
    // together.
    enum Choice { Onboard = 0, Controller = 1, Cancel = 2 };
    const int choice = prompter->choose(mainWindow, text("提示"), text("请选择TEC类型"),
                                        { text("板载"), QStringLiteral("1040"), text("取消") }, Onboard, Cancel);
    int tecType = 0;
    if (choice == Onboard)
        tecType = TEC_TYPE_ONBOARD;
    else if (choice == Controller)
        tecType = TEC_TYPE_CONTROLLER;
    else
        return nullptr;
    // The main window is the parent, but closing the dialog deletes it earlier, so a caller that
    // keeps the pointer has to guard it.
    auto *dialog = new TECSettingsWidget(spectrometers, spectrometerKey, tecType, mainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

MultiChannelTECSettingWidget *TecWindows::openMultiChannelTecSettings(SessionSpectrometers &spectrometers,
                                                                      QWidget *mainWindow, const WorkbenchState *state)
{
    auto *window = new MultiChannelTECSettingWidget(spectrometers, state, mainWindow);
    // A plain widget with a parent would be embedded in it; this flag makes it a window of its
    // own. It is set before show because changing the flags hides a visible widget.
    window->setWindowFlags(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
