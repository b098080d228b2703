#pragma once

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "imaging/stage/MovingPlatform.h"
#include "imaging/stage/PlatformThread.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"
#include "platform/zmotion/ZMotionSim.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <memory>

// A private settings store, a fresh stage and a fresh simulated controller.
// Pauses inside the stage are shortened (no real peer answers through them).
class StageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("stage");
        FixedWaits::setScale(0.1);
        ZMotionSim::reset();
        dropStage();
    }
    void TearDown() override
    {
        dropStage();
        ZMotionSim::reset();
        FixedWaits::setScale(1.0);
        sandbox.reset();
    }
    ConfigManager *config() const { return sandbox->store(); }
    // The test's stage, made at its first use so that it reads the settings set before it;
    // dropStage deletes it, and the next use makes a new one.
    MovingPlatform *theStage()
    {
        if (!ownStage)
            ownStage = std::make_unique<MovingPlatform>();
        return ownStage.get();
    }
    void dropStage() { ownStage.reset(); }

    // A three-axis stage on the simulated controller with the given scenario, opened.
    MovingPlatform *openControllerStage(const QJsonObject &scenario = QJsonObject())
    {
        config()->setMotorAxisType(3);
        EXPECT_TRUE(ZMotionSim::loadScenario(QJsonDocument(scenario).toJson()));
        MovingPlatform *stage = theStage();
        EXPECT_EQ(stage->open(), 1);
        ZMotionSim::clearLog();
        return stage;
    }

    // Waits until the stage's wait thread has finished its run.
    static bool waitIdle(MovingPlatform *stage)
    {
        return TestSupport::waitFor([stage] { return stage->platformThread->isFinished() || !stage->platformThread->isRunning(); });
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    std::unique_ptr<MovingPlatform> ownStage;
};
