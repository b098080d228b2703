/*
 * Exchanges test data with a Python process through raw binary files in one temporary directory.
 * Float32 inputs are written first, run then puts the prelude with load and save in front of the
 * script and passes the directory as its argument, and output reads back the float64 results. The
 * free functions supply seeded data and reduce two arrays to one error number that a test can
 * bound.
 */
#include "CnnOracle.h"

#include "TestSupport.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>

CnnOracle::CnnOracle() : dir(TestSupport::makeTempDir("oracle")) {}

void CnnOracle::input(const std::string &name, const std::vector<float> &values)
{
    QFile f(dir + "/" + QString::fromStdString(name) + ".in");
    if (f.open(QIODevice::WriteOnly))
        f.write(reinterpret_cast<const char *>(values.data()), qint64(values.size() * sizeof(float)));
}

bool CnnOracle::run(const std::string &script)
{
    static const char *prelude =
        "import sys, os\n"
        "import numpy as np\n"
        "D = sys.argv[1]\n"
        "def load(name):\n"
        "    return np.fromfile(os.path.join(D, name + '.in'), dtype=np.float32)\n"
        "def save(name, a):\n"
        "    np.asarray(a, dtype=np.float64).ravel().tofile(os.path.join(D, name + '.out'))\n";
    bool ok = false;
    TestSupport::runPython(QString::fromStdString(std::string(prelude) + script), {dir}, &ok);
    return ok;
}

std::vector<double> CnnOracle::output(const std::string &name) const
{
    QFile f(dir + "/" + QString::fromStdString(name) + ".out");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // The division drops an incomplete trailing value: 20 bytes give 2 doubles, and 16 bytes are
    // copied.
    std::vector<double> values(size_t(bytes.size()) / sizeof(double));
    std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(double));
    return values;
}

std::vector<float> randomValues(size_t count, float low, float high, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> uniform(low, high);
    std::vector<float> values(count);
    for (float &v : values)
        v = uniform(engine);
    return values;
}

double worstRelative(const std::vector<float> &actual, const std::vector<double> &expected, double floor)
{
    // Empty arrays count as failure too, so a result missing on both sides cannot pass as an error
    // of 0.
    if (actual.size() != expected.size() || actual.empty())
        return std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (size_t i = 0; i < actual.size(); ++i) {
        const double e = std::fabs(double(actual[i]) - expected[i]) / (std::fabs(expected[i]) + floor);
        // The negated comparison is also true for NaN, which e > worst would let slip through; NaN
        // then becomes infinity and stays the maximum.
        if (!(e <= worst))
            worst = std::isnan(e) ? std::numeric_limits<double>::infinity() : std::max(worst, e);
    }
    return worst;
}

double worstScaled(const std::vector<float> &actual, const std::vector<double> &expected)
{
    if (actual.size() != expected.size() || actual.empty())
        return std::numeric_limits<double>::infinity();
    double scale = 0.0, worst = 0.0;
    for (size_t i = 0; i < actual.size(); ++i) {
        scale = std::max(scale, std::fabs(expected[i]));
        const double e = std::fabs(double(actual[i]) - expected[i]);
        if (!(e <= worst))
            worst = std::isnan(e) ? std::numeric_limits<double>::infinity() : e;
    }
    // With expected values all 0 there is no scale to divide by, so the absolute error is
    // returned. Otherwise an error of 0.002 against a largest value of 4 gives 0.0005.
    return scale > 0 ? worst / scale : worst;
}
