/*
 * Turns a StageFailure record into one translated sentence for the operator. The failure code
 * picks the sentence, and the record's axis, numbers, unit and port fill its placeholders. Codes
 * without a case of their own first check the connection, then go by sign: positive is a refusal
 * by the controller, the rest is a motor that did not move.
 */
#include "imaging/stage/StageFailure.h"

#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("StageFailure", source);
}

QString axisName(int axis)
{
    switch (axis) {
    case 0:
        return QStringLiteral("X");
    case 1:
        return QStringLiteral("Y");
    case 2:
        return QStringLiteral("Z");
    default:
        return QString();
    }
}

QString number(double value)
{
    // Rounds to whole units: 1234.6 becomes "1235".
    return QString::number(value, 'f', 0);
}

QString notConnected(const StageFailure &failure)
{
    // Asked before the port, because for this controller the port field holds a network address.
    if (failure.controller)
        return text("移动平台未连接(控制器地址：%1)，请检查网络和控制器地址").arg(failure.port);
    if (failure.port.isEmpty())
        return text("移动平台未连接：没有串口上的电机应答，请检查电机连线和端口设置");
    return text("移动平台未连接(电机通信端口：%1)，请检查端口设置").arg(failure.port);
}

} // namespace

QString stageFailureText(const StageFailure &failure)
{
    switch (failure.code) {
    case StageNoStage:
        return text("未选择移动平台类型");
    case StageBadAxis:
    case StageBadDistanceAxis:
        return text("移动平台没有该轴");
    case StageLimitRefused:
        if (failure.upperOnly)
            return text("目标位置超出移动平台行程：%1轴目标%2%4，上限%3%4")
                .arg(axisName(failure.axis), number(failure.target), number(failure.highest), failure.unit);
        // One arg() call with all the strings fills the placeholders in a single pass, so a "%"
        // inside a value is not replaced again.
        return text("目标位置超出移动平台行程：%1轴目标%2%5，行程%3–%4%5")
            .arg(axisName(failure.axis), number(failure.target), number(failure.lowest), number(failure.highest),
                 failure.unit);
    case StageNotHomed:
        return text("%1轴尚未回零，请先复位移动平台").arg(axisName(failure.axis));
    case StageNoAnswer:
        if (!failure.connected)
            return notConnected(failure);
        return text("电机无应答(电机通信端口：%1)，请检查电机电源、连线和端口设置").arg(failure.port);
    default:
        if (!failure.connected)
            return notConnected(failure);
        // The motion controller's own codes are positive: it heard the command and refused it.
        if (failure.code > 0)
            return text("移动平台控制器拒绝了命令(错误码%1)").arg(failure.code);
        return text("移动平台没有移动：电机无应答(错误码%1)").arg(failure.code);
    }
}
