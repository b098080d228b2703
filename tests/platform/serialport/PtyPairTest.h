#pragma once

#include "platform/serialport/SerialPort.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

// Two linked pseudo-terminals from socat, one SerialPort open on each end.
class PtyPairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::startPtyPair(socat, TestSupport::makeTempDir("pty"), &nameA, &nameB));
        a.setPortName(nameA);
        b.setPortName(nameB);
        a.setBaudRate(115200);
        b.setBaudRate(115200);
        a.setTimeouts(200, 200);
        b.setTimeouts(200, 200);
        ASSERT_NO_THROW(a.open());
        ASSERT_NO_THROW(b.open());
    }

    void TearDown() override
    {
        a.close();
        b.close();
        socat.kill();
        socat.waitForFinished();
    }

    // Waits (without a time limit of its own: ctest bounds the test) until n bytes wait on port.
    static void waitForBytes(SerialPort &port, int n)
    {
        while (port.bytesAvailable() < n)
            QThread::msleep(2);
    }

    QProcess socat;
    QString nameA, nameB;
    SerialPort a, b;
};
