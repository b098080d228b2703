#include "SimulatedScene.h"

#include "ToupcamSim.h"
#include "ZMotionSim.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace SimulatedScene {

void apply(const QString &path)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject scene = QJsonDocument::fromJson(file.readAll()).object();
    if (scene.value(QStringLiteral("cameraOnStage")).toBool(false))
        bindCameraToStage();
}

void bindCameraToStage()
{
    ToupcamSim::setScenePositionProvider([](double mm[3]) {
        for (int axis = 0; axis < 3; ++axis)
            mm[axis] = ZMotionSim::positionMm(axis);
        return true;
    });
}

} // namespace SimulatedScene
