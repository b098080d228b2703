// The number-file readers on any file content: the stored vector of doubles and
// the delimited number table (delimiter set chosen by the first byte).
#include "fileformats/DelimitedNumberFile.h"
#include "FuzzSupport.h"
#include "fileformats/ReferenceSpectrumFile.h"

#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString vector = QString::fromStdString(fuzzFile("vector.vt", data, size));
    QVector<double> values{1};
    if (readDoubleVectorFile(vector, values))
        FUZZ_CHECK(!values.isEmpty() && qint64(values.size()) * 8 + 4 <= qint64(size));
    else
        FUZZ_CHECK(values.isEmpty());

    if (size < 1)
        return 0;
    static const char *const delimiters[] = {",", " ", "\t", ", \t", ";"};
    const QString table = QString::fromStdString(fuzzFile("table.txt", data + 1, size - 1));
    const Eigen::MatrixXd m = readDelimitedNumberFile(table, delimiters[data[0] % 5]);
    FUZZ_CHECK(m.size() == m.rows() * m.cols());
    return 0;
}
