/*
 * Ties the SPC tests to an independent reading of the same files. The oracle script is read from
 * the source tree and run through Python with a command and a path, and the JSON it prints can be
 * turned into doubles to check float buffers against. The helpers are inline so that several test
 * sources can include them.
 */
#pragma once

#include "fileformats/Gramsspc.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <vector>

// The SPC oracle (spc_oracle.py): files packed and unpacked with Python's struct.
inline QString spcOracleScript()
{
    QFile f(TestSupport::sourceDir() + "/tests/fileformats/spc_oracle.py");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline QJsonObject runSpcOracle(const QString &command, const QString &path)
{
    bool ok = false;
    const QString out = TestSupport::runPython(spcOracleScript(), {command, path}, &ok);
    EXPECT_TRUE(ok) << out.toStdString();
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

inline std::vector<double> jsonNumbers(const QJsonValue &value)
{
    std::vector<double> out;
    for (const QJsonValue &v : value.toArray())
        out.push_back(v.toDouble());
    return out;
}

inline std::string pathOf(const QString &path)
{
    return path.toUtf8().toStdString();
}

// Float values against independent doubles, relative 1e-6 (absolute for values near 0).
inline void expectValues(const float *got, const std::vector<double> &want, const char *what)
{
    // ASSERT leaves only this helper, so the calling test goes on. got must hold at least
    // want.size() floats.
    ASSERT_NE(got, nullptr) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << what << " value " << i;
}
