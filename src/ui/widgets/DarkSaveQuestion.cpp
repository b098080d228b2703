/*
 * Guards the saving of a dark spectrum with a yes/no question, asked only when light may have
 * reached it.
 */
#include "ui/widgets/DarkSaveQuestion.h"

#include "ui/widgets/Prompter.h"

#include <QCoreApplication>

bool darkSaveConfirmed(QWidget *parent, DarkSaveLight light, const QString &command)
{
    if (light == DarkSaveLight::None)
        return true;
    const auto text = [](const char *source) { return QCoreApplication::translate("MainWindow", source); };
    // LitFrame speaks of the last frame taken; other values than None speak of light on now.
    const QString question = light == DarkSaveLight::LitFrame
                                 ? text("最后一帧光谱是在激光（或LED）打开时采集的，含有光信号，不是暗光谱。仍要保存为暗背景吗？")
                                 : text("激光（或LED）正在打开，光谱含有光信号，不是暗光谱。仍要保存为暗背景吗？");
    return Prompter::instance()->question(parent, command, question, QMessageBox::No | QMessageBox::Yes)
           == QMessageBox::Yes;
}
