// The analysis service the program ships, started by the supervisor from a program folder's
// PyService as the main window starts it; its answers checked against scipy's nnls and
// scikit-learn's SVC computed here on the same data, from spectra of known composition.
#include "AnalysisServiceFixture.h"
#include "AnalysisServiceClientProgram.h"
#include "library/DbSQLiteHelper.h"
#include "identification/service/PyMixtureDBHelper.h"
#include "identification/ServiceHandshake.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>

using TestSupport::waitFor;

namespace {

const char *const readyText = "analysis service listening";

// The folder of feature_matrix.py, the oracles' own build of the mixture matrix.
QString oracleDir()
{
    return TestSupport::sourceDir() + "/tests/identification";
}

// One stored feature: a Gaussian band sampled at start, start + 1, …, end - 1 (the service lays
// a feature's n samples range / n apart from its start).
struct Band
{
    double start, end, centre, width, height;
};

struct Substance
{
    const char *name;
    std::vector<Band> bands;
};

double gaussian(const Band &b, double x)
{
    return b.height * std::exp(-0.5 * std::pow((x - b.centre) / b.width, 2));
}

// Four substances with overlapping bands between 400 and 1600 cm-1.
const std::vector<Substance> &substances()
{
    static const std::vector<Substance> all = {
        {"ethanol", {{860, 900, 880, 6, 1000}, {1040, 1080, 1058, 7, 600}}},
        {"acetone", {{770, 810, 788, 5, 800}, {1050, 1100, 1072, 8, 900}}},
        {"toluene", {{980, 1020, 1001, 4, 1200}, {1190, 1230, 1210, 6, 500}}},
        {"benzene", {{970, 1010, 992, 4, 1100}, {1570, 1610, 1590, 5, 700}}},
    };
    return all;
}

QVector<double> bandSamples(const Band &b)
{
    QVector<double> out;
    for (double x = b.start; x < b.end; x += 1.0)
        out << gaussian(b, x);
    return out;
}

// Stores the substances through the workbench's own access to the feature database.
void storeSubstances()
{
    PyMixtureDBHelper::resetInstance();
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    ASSERT_TRUE(db->opened);
    for (const Substance &s : substances()) {
        const int id = db->insertSubstance(s.name);
        ASSERT_GT(id, 0);
        for (const Band &b : s.bands) {
            FeaturePeak f;
            f.startShift = b.start;
            f.endShift = b.end;
            f.data = bandSamples(b);
            const int feature = db->insertFeaturePeak(3, 785, 500, f);
            ASSERT_GT(feature, 0);
            ASSERT_GT(db->insertFeatureCombination(id, feature), 0);
        }
    }
}

// A spectrum on the integer shifts from 300 to 1800 cm-1: the substances' bands in the amounts
// given, plus a small ripple that no substance explains.
void mixture(const std::vector<double> &amounts, QVector<double> *x, QVector<double> *y, double ripple = 3.0)
{
    x->clear();
    y->clear();
    for (int i = 300; i <= 1800; ++i) {
        double v = ripple * std::sin(i * 0.37);
        for (size_t k = 0; k < amounts.size(); ++k)
            for (const Band &b : substances()[k].bands)
                if (i >= b.start && i < b.end)
                    v += amounts[k] * gaussian(b, i);
        *x << i;
        *y << v;
    }
}

// scipy's nnls over a matrix built here from the database's rows: one column per substance, its
// features interpolated onto x inside their ranges; shares below one in a million are no substance present.
const char *const nnlsOracle = R"(
import sys
import numpy as np
from scipy.optimize import nnls
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
from feature_matrix import feature_matrix
names, A = feature_matrix(sys.argv[2], np.loadtxt(sys.argv[3]))
w, _ = nnls(A, np.loadtxt(sys.argv[4]))
for i in np.argsort(-w, kind='stable'):
    if w[i] / w.sum() >= 1e-6:
        print(names[i], '%.17g' % (w[i] / w.sum()))
)";

// The near-infrared library: three plastics, five noisy spectra each, and a few samples to
// classify; scikit-learn's SVC trained on the unit-length library spectra predicts each sample.
const char *const nirLibrary = R"(
import sqlite3, sys
import numpy as np
rng = np.random.default_rng(7)
n = 256
t = np.arange(n)
bands = {'PE': [(60, 8), (170, 12)], 'PP': [(80, 10), (150, 6)], 'PET': [(40, 5), (120, 9), (210, 7)]}
def spectrum(name, noise):
    s = 0.2 + sum(np.exp(-0.5 * ((t - c) / w) ** 2) for c, w in bands[name])
    return s * rng.uniform(0.7, 1.4) + rng.normal(0, noise, n)
db = sqlite3.connect(sys.argv[1])
db.execute('CREATE TABLE spectra (id INTEGER PRIMARY KEY autoincrement, name nvarchar(50), prelength integer, preintensity blob)')
for name in bands:
    for k in range(5):
        db.execute('INSERT INTO spectra (name, prelength, preintensity) VALUES (?, ?, ?)',
                   (name, n, spectrum(name, 0.08).astype('>f8').tobytes()))
# A record of another length takes no part.
db.execute('INSERT INTO spectra (name, prelength, preintensity) VALUES (?, ?, ?)',
           ('short', 3, np.ones(3).astype('>f8').tobytes()))
db.commit()
with open(sys.argv[2], 'w') as out:
    for name in ['PET', 'PE', 'PP', 'PE', 'PET', 'PP']:
        out.write(name + ' ' + ' '.join('%.17g' % v for v in spectrum(name, 0.15)) + '\n')
)";

const char *const svcOracle = R"(
import sqlite3, sys
import numpy as np
from sklearn.svm import SVC
rows = sqlite3.connect(sys.argv[1]).execute('SELECT name, preintensity FROM spectra WHERE prelength = 256').fetchall()
X = np.array([np.frombuffer(b, dtype='>f8') for _, b in rows])
model = SVC().fit(X / np.linalg.norm(X, axis=1, keepdims=True), [n for n, _ in rows])
for line in open(sys.argv[2]):
    v = np.array([float(f) for f in line.split()[1:]])
    print(model.predict((v / np.linalg.norm(v)).reshape(1, -1))[0])
)";

class SocketServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service = std::make_unique<AnalysisServiceFixture>(socketServiceProgram(), readyText);
        // Only the side that must expire is shortened: the service's bound on an incomplete request.
        qputenv("TARVEX_ANALYSIS_REQUEST_MS", "1500");
    }
    void TearDown() override
    {
        service.reset();
        PyMixtureDBHelper::resetInstance();
        qunsetenv("TARVEX_ANALYSIS_REQUEST_MS");
    }

    PythonProcess *client() { return PythonProcess::getInstance(); }
    QString featureDb() const { return PyMixtureDBHelper::featureDatabasePath(); }

    // Connects and makes the workbench's handshake, as the client does before each request.
    bool greet(QTcpSocket &socket)
    {
        socket.connectToHost(QHostAddress::LocalHost, service->port);
        if (!socket.waitForConnected(TestSupport::waitCeilingMs))
            return false;
        const QByteArray nonce = ServiceHandshake::newNonce();
        socket.write(ServiceHandshake::hello(nonce));
        QByteArray line;
        waitFor([&] {
            socket.waitForReadyRead(50);
            line += socket.readAll();
            return line.contains('\n') || socket.state() != QAbstractSocket::ConnectedState;
        });
        QByteArray serviceNonce;
        if (!ServiceHandshake::checkGreeting(client()->secret(), nonce, line, &serviceNonce))
            return false;
        socket.write(ServiceHandshake::clientProof(client()->secret(), serviceNonce));
        return true;
    }

    // The raw exchange of one connection after the handshake: the bytes sent, what came back
    // before the close.
    QByteArray raw(const QByteArray &request, bool *closed = nullptr)
    {
        QTcpSocket socket;
        if (!greet(socket))
            return "no handshake";
        socket.write(request);
        QByteArray reply;
        waitFor([&] {
            socket.waitForReadyRead(50);
            reply += socket.readAll();
            return socket.state() != QAbstractSocket::ConnectedState;
        });
        reply += socket.readAll();
        if (closed)
            *closed = socket.state() != QAbstractSocket::ConnectedState;
        return reply;
    }

    std::unique_ptr<AnalysisServiceFixture> service;
};

} // namespace

TEST_F(SocketServiceTest, CreatesTheFeatureDatabaseAtItsFirstStartAndRunsInItsFolder)
{
    ASSERT_FALSE(QFileInfo::exists(featureDb()));
    ASSERT_TRUE(service->startService());
    EXPECT_EQ(QFileInfo(QString("/proc/%1/cwd").arg(client()->serviceProcess()->processId())).symLinkTarget(),
              QFileInfo(service->serviceDir).canonicalFilePath());
    ASSERT_TRUE(QFileInfo(featureDb()).isFile());
    bool ok = false;
    const QString tables = LibraryTestSupport::sqlite3(
        featureDb(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(tables.split('\n', Qt::SkipEmptyParts), (QStringList{"feature", "featureCombination", "substance"}));
    const QString columns = LibraryTestSupport::sqlite3(
        featureDb(), "SELECT group_concat(name, ' ') FROM pragma_table_info('feature')", &ok);
    EXPECT_EQ(columns.trimmed(), "id laserLevel laserWave intgrTime featureStart featureEnd featureData info");

    // A stored substance survives the next start: the file is created only when absent.
    storeSubstances();
    client()->stopPyExe();
    PythonProcess::resetInstance();
    AnalysisServiceFixture::lines().clear();
    ASSERT_TRUE(service->startService());
    EXPECT_EQ(LibraryTestSupport::sqlite3(featureDb(), "SELECT count(*) FROM substance", &ok).trimmed(), "4");
}

TEST_F(SocketServiceTest, MixtureMatchIsTheNonNegativeFitOverTheStoredFeatures)
{
    ASSERT_TRUE(service->startService());
    storeSubstances();
    const struct
    {
        const char *name;
        std::vector<double> amounts;
        double ripple;
    } cases[] = {
        {"two of four, exact", {0.0, 1.5, 0.5, 0.0}, 0.0},
        {"three of four with a ripple", {0.4, 1.0, 0.6, 0.0}, 3.0},
        {"overlapping toluene and benzene", {0.0, 0.0, 1.0, 1.0}, 3.0},
    };
    const QString dir = TestSupport::makeTempDir("mixture");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVector<double> x, y;
        mixture(c.amounts, &x, &y, c.ripple);
        const QVector<MixtureMatchEntry> reply = client()->mixtureMatch(3, 500, x, y);

        TestSupport::writeNumbers(dir + "/x.txt", std::vector<double>(x.begin(), x.end()));
        TestSupport::writeNumbers(dir + "/y.txt", std::vector<double>(y.begin(), y.end()));
        bool ok = false;
        const QStringList oracle = TestSupport::runPython(nnlsOracle, {oracleDir(), featureDb(), dir + "/x.txt", dir + "/y.txt"}, &ok)
                                       .split('\n', Qt::SkipEmptyParts);
        ASSERT_TRUE(ok) << oracle.join('\n').toStdString();
        QStringList answered;
        for (const MixtureMatchEntry &e : reply)
            answered << e.first + " " + QString::number(e.second, 'g', 17);
        ASSERT_EQ(reply.size(), oracle.size()) << "oracle:\n" << oracle.join('\n').toStdString() << "\nservice:\n"
                                               << answered.join('\n').toStdString();
        for (int i = 0; i < reply.size(); ++i) {
            EXPECT_EQ(reply[i].first, oracle[i].section(' ', 0, 0));
            // Six significant digits in the reply.
            EXPECT_NEAR(reply[i].second, oracle[i].section(' ', 1, 1).toDouble(), 2e-6);
        }
        // And the composition the spectrum was made of.
        double total = 0;
        for (double a : c.amounts)
            total += a;
        for (const MixtureMatchEntry &e : reply) {
            size_t k = 0;
            while (k < substances().size() && e.first != substances()[k].name)
                ++k;
            ASSERT_LT(k, substances().size());
            EXPECT_NEAR(e.second, c.amounts[k] / total, c.ripple > 0 ? 0.01 : 1e-5) << e.first.toStdString();
        }
    }

    // No feature within the spectrum's range: an empty answer, not a failure of the connection.
    EXPECT_TRUE(client()->mixtureMatch(3, 500, {2000, 2001, 2002}, {1, 2, 3}).isEmpty());
    EXPECT_EQ(raw("mixtureMatch,3,500,3,2000,2001,2002,1,2,3,over"), QByteArray(","));
}

TEST_F(SocketServiceTest, MixtureClassificationNamesTheSubstancesWhoseFeaturesTheSpectrumHolds)
{
    ASSERT_TRUE(service->startService());
    storeSubstances();
    const struct
    {
        const char *name;
        std::vector<double> amounts;
        QStringList expected;
    } cases[] = {
        {"ethanol and toluene", {1.0, 0.0, 0.8, 0.0}, {"ethanol", "toluene"}},
        {"acetone alone", {0.0, 2.0, 0.0, 0.0}, {"acetone"}},
        {"none", {0.0, 0.0, 0.0, 0.0}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVector<double> x, y;
        mixture(c.amounts, &x, &y, 1.0);
        EXPECT_EQ(client()->mixtureClassfication(x, y), c.expected);
    }
    // The ids of the substance table, each followed by ",".
    QVector<double> x, y;
    mixture({1.0, 0.0, 0.8, 0.0}, &x, &y, 1.0);
    bool ok = false;
    const QString ids = LibraryTestSupport::sqlite3(
        featureDb(), "SELECT group_concat(id, ',') FROM substance WHERE name IN ('ethanol', 'toluene') ORDER BY id", &ok);
    EXPECT_EQ(raw(PythonProcess::mixtureClassificationRequest(x, y)), (ids.trimmed() + ",").toUtf8());
}

TEST_F(SocketServiceTest, PlasticNirIsTheSupportVectorClassOfTheNearInfraredLibrary)
{
    ASSERT_TRUE(service->startService());
    // Without a library there is nothing to train on.
    EXPECT_EQ(client()->plasticNIR({1, 2, 3}), "500");

    const QString library = DbSQLiteHelper::filePathOf("speclibNIR.db");
    const QString samples = TestSupport::makeTempDir("nir") + "/samples.txt";
    bool ok = false;
    const QString made = TestSupport::runPython(nirLibrary, {library, samples}, &ok);
    ASSERT_TRUE(ok) << made.toStdString();
    const QStringList oracle = TestSupport::runPython(svcOracle, {library, samples}, &ok).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(ok) << oracle.join('\n').toStdString();

    QFile file(samples);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    int asked = 0;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2)
            continue;
        QVector<double> y;
        for (int i = 1; i < fields.size(); ++i)
            y << fields[i].toDouble();
        ASSERT_LT(asked, oracle.size());
        const QString answer = client()->plasticNIR(y);
        EXPECT_EQ(answer, oracle[asked]) << "sample " << asked;
        // Well-separated plastics: the class the sample was made from.
        EXPECT_EQ(answer, QString::fromLatin1(fields[0])) << "sample " << asked;
        ++asked;
    }
    EXPECT_EQ(asked, 6);

    // A sample of a length no library spectrum has, or of zero intensity, cannot be classified.
    EXPECT_EQ(client()->plasticNIR({1, 2, 3}), "500");
    EXPECT_EQ(client()->plasticNIR(QVector<double>(256, 0.0)), "500");

    // One class left: no classifier can be trained.
    ASSERT_EQ(LibraryTestSupport::sqlite3(library, "DELETE FROM spectra WHERE name <> 'PE'", &ok), QString());
    EXPECT_EQ(client()->plasticNIR(QVector<double>(256, 1.0)), "500");
}

TEST_F(SocketServiceTest, MalformedOversizedAndSlowRequestsAreRefusedAndTheServiceGoesOn)
{
    ASSERT_TRUE(service->startService());
    const struct
    {
        const char *name;
        QByteArray request;
    } refused[] = {
        {"unknown command", "hello,1,2,over"},
        {"no fields", "over"},
        {"no comma before the end", "plasticNIR,2,1,2over"},
        {"count without values", "plasticNIR,2,over"},
        {"too many values", "plasticNIR,1,1,2,over"},
        {"zero count", "plasticNIR,0,over"},
        {"negative count", "mixtureMatch,1,2,-1,over"},
        {"huge count", "plasticNIR,99999999999,1,over"},
        {"mixture y missing", "mixtureMatch,3,500,2,100,200,1,over"},
        {"mixture without counts", "mixtureMatch,3,over"},
        {"integer field not a number", "mixtureMatch,x,500,1,100,1,over"},
        {"nan", "plasticNIR,2,1,nan,over"},
        {"overflowing exponent", "plasticNIR,1,1e999,over"},
        {"blank in a number", "plasticNIR,2,1, 2,over"},
        {"empty field", "mixtureClassfication,1,,1,over"},
        {"classification count mismatch", "mixtureClassfication,2,1,2,3,over"},
        {"binary bytes", QByteArray("plasticNIR,1,\x00\xff,over", 22)},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raw(c.request), QByteArray("500"));
    }

    // Past the request cap without a terminator: refused, or the connection dropped.
    {
        bool closed = false;
        const QByteArray reply = raw("plasticNIR,1," + QByteArray(17 * 1024 * 1024, '1'), &closed);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(reply.isEmpty() || reply == "500") << reply.left(40).constData();
    }

    // A request that never ends is dropped without an answer, and other peers are answered meanwhile.
    QTcpSocket slow;
    ASSERT_TRUE(greet(slow));
    slow.write("plasticNIR,2,1,");
    ASSERT_TRUE(slow.waitForBytesWritten(TestSupport::waitCeilingMs));
    EXPECT_EQ(client()->plasticNIR({1, 2}), "500");
    EXPECT_TRUE(waitFor([&] {
        slow.waitForReadyRead(50);
        return slow.state() != QAbstractSocket::ConnectedState;
    }));
    EXPECT_TRUE(slow.readAll().isEmpty());

    // The same service still answers, and the bytes after the terminator are not read.
    EXPECT_EQ(raw("mixtureMatch,3,500,1,100,1,over,trailing"), QByteArray(","));
    EXPECT_EQ(client()->serviceProcess()->state(), QProcess::Running);
    EXPECT_EQ(AnalysisServiceFixture::loggedCount("pyexe started"), 1);
}

// A copy left running by an earlier run holds the port; it is a script, so the process runs the
// interpreter: the supervisor still knows it as its own by the script it was handed, ends it, and
// the new copy listens. Another program of the same name elsewhere is left alone.
TEST_F(SocketServiceTest, AStaleCopyOfTheScriptIsEndedAndTheNewOneListens)
{
    const QString otherDir = TestSupport::makeTempDir("other") + "/PyService";
    QDir().mkpath(otherDir);
    ASSERT_TRUE(QFile::copy(socketServiceProgram(), otherDir + "/socketService"));
    QProcess stale, other;
    stale.setWorkingDirectory(service->serviceDir);
    stale.setProcessChannelMode(QProcess::MergedChannels);
    stale.start(service->exePath, QStringList());
    ASSERT_TRUE(stale.waitForStarted(TestSupport::waitCeilingMs));
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        stale.waitForReadyRead(50);
        said += stale.readAll();
        return said.contains(readyText) || stale.state() == QProcess::NotRunning;
    })) << said.constData();
    ASSERT_TRUE(said.contains(readyText)) << said.constData();
    // The other one serves a port of its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVEX_FEATURE_DB", otherDir + "/other.db");
    environment.insert("TARVEX_ANALYSIS_PORT", QString::number(AnalysisServiceFixture::freePort()));
    other.setProcessEnvironment(environment);
    other.setWorkingDirectory(otherDir);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(otherDir + "/socketService", QStringList());
    ASSERT_TRUE(other.waitForStarted(TestSupport::waitCeilingMs));
    QByteArray otherSaid;
    ASSERT_TRUE(waitFor([&] {
        other.waitForReadyRead(50);
        otherSaid += other.readAll();
        return otherSaid.contains(readyText) || other.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(otherSaid.contains(readyText)) << otherSaid.constData();

    QDir().mkpath(QFileInfo(PythonProcess::pidFilePath()).absolutePath());
    QFile pidFile(PythonProcess::pidFilePath());
    ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pidFile.write(QByteArray::number(stale.processId()));
    pidFile.close();

    ASSERT_TRUE(service->startService()) << AnalysisServiceFixture::lines().join('\n').toStdString();
    EXPECT_TRUE(waitFor([&stale] { return stale.state() == QProcess::NotRunning; }));
    EXPECT_EQ(stale.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(client()->plasticNIR({1, 2}), "500");
    EXPECT_EQ(client()->serviceProcess()->state(), QProcess::Running);
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(TestSupport::waitCeilingMs);
}

// Mutated requests through the service's own parser, in a loop of Python (libFuzzer cannot
// drive Python code): every input gives a request of the protocol's shape or the parser's
// refusal, never another exception.
TEST(SocketServiceParser, MutatedRequestsGiveARequestOrARefusal)
{
    const QString source = TestSupport::sourceDir() + "/src/identification/analysisservice/socketService.py";
    const QString harness = TestSupport::sourceDir() + "/tests/identification/socket_service_fuzz.py";
    bool ok = false;
    QFile script(harness);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString out = TestSupport::runPython(QString::fromUtf8(script.readAll()), {source, "20000"}, &ok);
    EXPECT_TRUE(ok) << out.toStdString();
    EXPECT_TRUE(out.contains("parsed")) << out.toStdString();
}

// Another program holds the service's port: the service says so and ends with its own code, and
// the workbench tells that cause instead of talking to the other program.
TEST_F(SocketServiceTest, APortHeldByAnotherProgramIsLoggedAndTold)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, service->port));
    client()->setPyExePath(service->exePath);
    ASSERT_TRUE(waitFor([] { return AnalysisServiceFixture::logged("the analysis service ended with exit code 3"); }));
    EXPECT_TRUE(AnalysisServiceFixture::logged(
        QString("analysis service: port %1 is in use by another program").arg(service->port)));
    ASSERT_TRUE(waitFor([] { return AnalysisServiceFixture::logged("pyexe exit too many times"); }));
    EXPECT_TRUE(client()->mixtureMatch(3, 500, {1, 2}, {1, 2}).isEmpty());
    EXPECT_TRUE(client()->lastFailure().contains(
        QString::fromUtf8("端口 %1 已被其他程序占用，分析服务无法启动").arg(service->port)))
        << client()->lastFailure().toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(holder.hasPendingConnections());
}

// Started by the workbench, the service answers only the workbench's handshake: a plain request
// (another user's program knows no secret) and a wrong proof get nothing.
TEST_F(SocketServiceTest, WithItsSecretTheServiceAnswersOnlyAfterTheHandshake)
{
    ASSERT_TRUE(service->startService());
    bool closed = false;
    QTcpSocket plain;
    plain.connectToHost(QHostAddress::LocalHost, service->port);
    ASSERT_TRUE(plain.waitForConnected(TestSupport::waitCeilingMs));
    plain.write("plasticNIR,2,1,2,over");
    QByteArray reply;
    waitFor([&] {
        plain.waitForReadyRead(50);
        reply += plain.readAll();
        return plain.state() != QAbstractSocket::ConnectedState;
    });
    EXPECT_TRUE(reply.isEmpty()) << reply.constData();
    EXPECT_NE(plain.state(), QAbstractSocket::ConnectedState);

    QTcpSocket forged;
    forged.connectToHost(QHostAddress::LocalHost, service->port);
    ASSERT_TRUE(forged.waitForConnected(TestSupport::waitCeilingMs));
    const QByteArray nonce = ServiceHandshake::newNonce();
    forged.write(ServiceHandshake::hello(nonce));
    QByteArray line;
    waitFor([&] {
        forged.waitForReadyRead(50);
        line += forged.readAll();
        return line.contains('\n') || forged.state() != QAbstractSocket::ConnectedState;
    });
    QByteArray serviceNonce;
    // The greeting proves the secret; one made with another secret does not pass.
    ASSERT_TRUE(ServiceHandshake::checkGreeting(client()->secret(), nonce, line, &serviceNonce));
    EXPECT_FALSE(ServiceHandshake::checkGreeting(ServiceHandshake::newSecret(), nonce, line, &serviceNonce));
    forged.write(ServiceHandshake::clientProof(ServiceHandshake::newSecret(), serviceNonce) + "plasticNIR,2,1,2,over");
    reply.clear();
    waitFor([&] {
        forged.waitForReadyRead(50);
        reply += forged.readAll();
        return forged.state() != QAbstractSocket::ConnectedState;
    });
    EXPECT_TRUE(reply.isEmpty()) << reply.constData();
    EXPECT_TRUE(waitFor([] { return AnalysisServiceFixture::logged("connection without the workbench's hello refused"); }));
    EXPECT_TRUE(waitFor([] { return AnalysisServiceFixture::logged("connection with a wrong proof refused"); }));
    // The workbench itself is answered.
    EXPECT_EQ(raw("plasticNIR,2,1,2,over"), QByteArray("500"));
    Q_UNUSED(closed)
}

// The service as shipped, for two programs of one user at once without a fixed port: each
// program's service takes a port of its own and answers its program, the second start leaving
// the first service running.
TEST_F(SocketServiceTest, TwoProgramsEachStartAndAskTheirOwnService)
{
    qunsetenv("TARVEX_ANALYSIS_PORT");
    SecondWorkbench programs[2];
    QStringList listens[2];
    for (int i = 0; i < 2; ++i) {
        programs[i].start(service->exePath, service->controlPath);
        ASSERT_TRUE(programs[i].process.waitForStarted(TestSupport::waitCeilingMs));
        listens[i] = programs[i].ask("wait").split(' ');
        ASSERT_EQ(listens[i].value(0), "listening") << listens[i].join(' ').toStdString();
    }
    EXPECT_NE(listens[0].value(1), listens[1].value(1));
    EXPECT_NE(listens[0].value(2), listens[1].value(2));
    for (int round = 0; round < 2; ++round)
        for (SecondWorkbench &program : programs)
            EXPECT_TRUE(program.ask("search").startsWith("answer")) << round;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(QFileInfo(QString("/proc/%1").arg(listens[i].value(2))).exists()) << i;
        EXPECT_TRUE(programs[i].quit());
    }
}
