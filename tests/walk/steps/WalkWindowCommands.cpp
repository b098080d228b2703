// The instrument and device commands of the window: the test-function menus come onto the bar,
// the power supply gets its tab, the temperature stage its window, and the firmware and
// network-device commands bring up their real dialogs, which the operator cancels.
#include "WalkDriver.h"

#include "ConstantTempStationWidget.h"
#include "PowerControl.h"

#include <QMenuBar>
#include <QTabWidget>

namespace Walk {
namespace {

int visibleStations()
{
    int n = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<ConstantTempStationWidget *>(top) && top->isVisible())
            ++n;
    return n;
}

void walkWindowCommands(Driver &d)
{
    d.step("测试功能: the test-function menus come onto the bar", [&](QJsonObject &s) {
        QAction *tests = d.action("testFunctionsAct", "测试功能");
        if (!tests->isChecked())
            d.press(tests);
        expect("测试功能", "the menu \"工具\" on the menu bar",
               [&] { return d.window->menuBar()->actions().contains(d.window->toolsMenu->menuAction()); },
               [&] { return QString("%1 menus on the bar").arg(d.window->menuBar()->actions().size()); });
        s["menus"] = d.window->menuBar()->actions().size();
    });

    d.step("IT6322电源控制: the power supply's tab", [&](QJsonObject &s) {
        QTabWidget *left = d.window->leftTabWidget;
        const int before = left->count();
        d.press(d.action("powerControlAct", "IT6322电源控制"));
        expect("IT6322电源控制", "the tab \"IT6322控制\" last on the left, holding the supply's panel",
               [&] {
                   return left->count() == before + 1 && left->tabText(before) == QString::fromUtf8("IT6322控制") &&
                          qobject_cast<PowerControl *>(left->widget(before));
               },
               [&] { return QString("%1 tabs, last \"%2\"").arg(left->count()).arg(left->tabText(left->count() - 1)); });
        left->setCurrentIndex(before);
        s["screenshot"] = d.screenshot("power-supply-tab");
        d.press(d.action("powerControlAct", "IT6322电源控制"));
        expect("IT6322电源控制 again", "the tab gone", [&] { return left->count() == before; },
               [&] { return QString("%1 tabs").arg(left->count()); });
        left->setCurrentIndex(0);
    });

    d.step("恒温台控制: the temperature stage's window", [&](QJsonObject &s) {
        const int before = visibleStations();
        d.press(d.action("constantTempStationAct", "恒温台控制"));
        expect("恒温台控制", "one more temperature-stage window shown", [&] { return visibleStations() == before + 1; },
               [&] { return QString("%1 windows").arg(visibleStations()); });
        s["screenshot"] = d.screenshot("temperature-stage");
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<ConstantTempStationWidget *>(top))
                top->close();
    });

    d.step("光谱仪固件升级 and 网口光谱仪扫描: their dialogs, cancelled", [&](QJsonObject &s) {
        const int before = d.prompter->prompts.size();
        d.press(d.action("spectrumFirmwareUpgradesAct", "光谱仪固件升级"));
        d.press(d.action("addNetworkDeviceAct", "网口光谱仪扫描"));
        QStringList kinds;
        for (int i = before; i < d.prompter->prompts.size(); ++i)
            kinds << d.prompter->prompts[i].kind + ":" + d.prompter->prompts[i].title;
        expect("光谱仪固件升级, 网口光谱仪扫描", "two dialogs run and no \"not available\" notice",
               [&] {
                   int dialogs = 0;
                   for (int i = before; i < d.prompter->prompts.size(); ++i) {
                       if (d.prompter->prompts[i].text.contains(QString::fromUtf8("本版本暂不可用")))
                           return false;
                       dialogs += d.prompter->prompts[i].kind == "dialog";
                   }
                   return dialogs == 2;
               },
               [&] { return kinds.join(", "); });
        s["prompts"] = kinds.join(", ");
    });

    d.step("测试功能: the menus leave the bar again", [&](QJsonObject &) {
        d.press(d.action("testFunctionsAct", "测试功能"));
        expect("测试功能", "the menu \"工具\" off the bar",
               [&] { return !d.window->menuBar()->actions().contains(d.window->toolsMenu->menuAction()); },
               [&] { return QString("%1 menus on the bar").arg(d.window->menuBar()->actions().size()); });
    });
}

static WalkSteps registered("56-window-commands", &walkWindowCommands);

} // namespace
} // namespace Walk
