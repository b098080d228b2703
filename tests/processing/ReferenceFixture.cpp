/*
 * Reads a text file of named number lists into a map on construction, then hands out entries as
 * plain vectors, Eigen vectors or matrices. The accessors all go through values(), so an unknown
 * name gives an empty result, not an error.
 */
#include "ReferenceFixture.h"

#include "TestSupport.h"

#include <QFile>
#include <limits>

ReferenceFixture::ReferenceFixture(const QString &fileName)
{
    QFile file(TestSupport::sourceDir() + "/tests/processing/reference/" + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Repeated blanks produce empty fields, which the loop skips.
        const QList<QByteArray> fields = line.split(' ');
        std::vector<double> numbers;
        numbers.reserve(static_cast<size_t>(fields.size()));
        for (int i = 1; i < fields.size(); ++i) {
            if (fields[i].isEmpty())
                continue;
            // QByteArray::toDouble parses in the C locale whatever the user's locale.
            const QByteArray &f = fields[i];
            if (f == "nan")
                numbers.push_back(std::numeric_limits<double>::quiet_NaN());
            else
                numbers.push_back(f.toDouble());
        }
        // A name that occurs twice keeps its last line.
        entries[fields[0].toStdString()] = numbers;
    }
    loaded = true;
}

std::vector<double> ReferenceFixture::values(const std::string &name) const
{
    const auto it = entries.find(name);
    return it == entries.end() ? std::vector<double>() : it->second;
}

Eigen::VectorXd ReferenceFixture::vector(const std::string &name) const
{
    const std::vector<double> v = values(name);
    // The map only views the local v; converting it to the returned VectorXd copies the numbers
    // before v is destroyed.
    return Eigen::Map<const Eigen::VectorXd>(v.data(), static_cast<Eigen::Index>(v.size()));
}

Eigen::VectorXi ReferenceFixture::intVector(const std::string &name) const
{
    // The cast drops any fraction.
    return vector(name).cast<int>();
}

Eigen::MatrixXd ReferenceFixture::matrix(const std::string &name) const
{
    const std::vector<double> v = values(name);
    // The two sizes come first, so element (r, c) sits at 2 + r * cols + c: in a 2 x 3 entry, (1,
    // 0) is number 5.
    if (v.size() < 2)
        return Eigen::MatrixXd();
    const auto rows = static_cast<Eigen::Index>(v[0]);
    const auto cols = static_cast<Eigen::Index>(v[1]);
    Eigen::MatrixXd m(rows, cols);
    for (Eigen::Index r = 0; r < rows; ++r)
        for (Eigen::Index c = 0; c < cols; ++c)
            m(r, c) = v[static_cast<size_t>(2 + r * cols + c)];
    return m;
}
