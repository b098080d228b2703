#pragma once

#include "app/FixedWaits.h"
#include "imaging/stage/MovingPlatform.h"
#include "SerialDeviceSimulator.h"
#include "platform/serialport/SerialPort.h"
#include "SettingsSandbox.h"
#include "imaging/stage/StepperMotor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <memory>

// The stepper controllers played by tests/imaging/stepper_controller_device.py on a
// pseudo-terminal, and the program's end of the line opened as the stage opens it.
// The simulated controller is another process that a busy machine may schedule late: a reply
// still incomplete after the working window is awaited up to a long ceiling. Tests of replies
// that never complete go back to the working window, the side that must expire. Poll pauses
// are shortened.
class StepperFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("stepper");
        FixedWaits::setScale(0.1);
        StepperMotor::setReplyCeiling(30000);
    }
    void TearDown() override
    {
        port.reset();
        device.stop();
        FixedWaits::setScale(1.0);
        StepperMotor::setReplyCeiling(0);
        dropStage();
        sandbox.reset();
    }
    // The test's stage, made at its first use so that it reads the settings set before it;
    // dropStage deletes it, and the next use makes a new one.
    MovingPlatform *theStage()
    {
        if (!ownStage)
            ownStage = std::make_unique<MovingPlatform>();
        return ownStage.get();
    }
    void dropStage() { ownStage.reset(); }
    // Starts the device with the configuration and opens the line.
    bool startDevice(const QJsonObject &config = QJsonObject(),
                     const QString &script = "tests/imaging/stepper_controller_device.py")
    {
        if (!device.start(config, script))
            return false;
        port = std::make_unique<SerialPort>();
        port->setPortName(device.portName());
        port->setTimeouts(0, 1000);
        port->open();
        return true;
    }
    // Requests of one slave and function, as hex.
    QStringList requestsOf(int slave, int function) const
    {
        const QString prefix = QString("%1%2").arg(slave, 2, 16, QChar('0')).arg(function, 2, 16, QChar('0'));
        QStringList out;
        for (const QString &r : device.requests())
            if (r.startsWith(prefix))
                out << r;
        return out;
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    SerialDeviceSimulator device;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<MovingPlatform> ownStage;
};
