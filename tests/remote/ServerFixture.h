#pragma once

#include "RemoteTestSupport.h"
#include "remote/TcpServer.h"

#include <QList>
#include <QPair>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

// A listening TcpServer on 127.0.0.1 at a port of the system's choice, with a
// request handler that answers like the server dispatch will. A test may queue
// its own answers; each request then takes the next one.
class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and starts a server with the current settings; false when it cannot listen.
    bool startServer();
    void onRequest(const VELTRA_HEAD &head, const QByteArray &payload);

    std::unique_ptr<TcpServer> server;
    quint16 port = 0;
    QList<QPair<VELTRA_HEAD, QByteArray>> requests;
    QList<QAbstractSocket::SocketState> states;
    struct Answer
    {
        int requestId;
        std::function<void(TcpServer &)> reply;
    };
    std::deque<Answer> answers;
    QList<int> answerMismatches;
};

// The spectra of a CollectSpectrumRsp in the tests: 3 x 2048 values from simple formulas.
QVector<double> testWavelengths(int n = 2048);
QVector<double> testDark(int n = 2048);
QVector<double> testLight(int n = 2048);
