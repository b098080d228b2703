/*
 * Stores a fitted model as comma-separated text and reads it back: a header line of dimensions and
 * two sums of squares, then one line per block. Writing and parsing share one block order, seven
 * matrices and then four vectors, so a change on one side needs the same change on the other.
 * Saving fills a work file, header first, and commits it last. Reading checks the header's
 * dimensions before any block is sized by them.
 */
#include "quantitative/pls/PlsModelFile.h"
#include "app/RegularFileReading.h"

#include "app/ReplacementFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {
// Dimensions above this stand for a damaged file: no model is that large.
constexpr double largestDimension = 10000.0;
constexpr int headerCapacity = 30;
constexpr int blockCount = 11;

// Splits at "," and drops empty parts, as the writer's lines are read back.
QStringList nonEmptyParts(const QString &line)
{
    QStringList parts = line.split(',', Qt::KeepEmptyParts);
    parts.removeAll(QString());
    return parts;
}

// A block line holds its elements followed by one more part, the line end. A
// line that ends without a line feed (the last line of a file cut short of its
// final "\n") still counts when it ends in ",".
bool blockParts(const QString &line, qint64 elements, QStringList *values)
{
    // "1,2,\n" splits into "1", "2" and the line end, which is dropped to leave two elements. An
    // unfinished "1,2" is refused, because its last number may be cut short.
    QStringList parts = nonEmptyParts(line);
    if (!parts.isEmpty() && parts.last().trimmed().isEmpty())
        parts.removeLast();
    else if (!line.endsWith(','))
        return false;
    if (parts.size() != elements)
        return false;
    *values = parts;
    return true;
}
}

namespace PlsModelFile {

QString formatHeaderValue(double v)
{
    return QString::number(v, 'f', 20);
}

QString formatBlockValue(double v)
{
    // 12.345678 is stored as 12.3457 while 0.5 keeps 20 decimals, so a model read back can differ
    // slightly from the one saved.
    return QString::number(v, 'f', std::fabs(v) > 10.0 ? 4 : 20);
}

// The order is the file format: parse finds these values by position, counted from 1, such as the
// rows of W at 9 and the size of B at 17. A vector counts as one column.
QVector<double> headerValues(const PlsModel &m)
{
    auto d = [](Eigen::Index v) { return double(v); };
    return {d(m.scores.rows()),          d(m.scores.cols()),
            d(m.xLoadings.rows()),       d(m.xLoadings.cols()),
            d(m.reservedMatrix3.rows()), d(m.reservedMatrix3.cols()),
            d(m.reservedMatrix4.rows()), d(m.reservedMatrix4.cols()),
            d(m.weights.rows()),         d(m.weights.cols()),
            d(m.reservedMatrix6.rows()), d(m.reservedMatrix6.cols()),
            d(m.reservedMatrix7.rows()), d(m.reservedMatrix7.cols()),
            d(m.yLoadings.size()),       1.0,
            d(m.coefficients.size()),    1.0,
            d(m.explainedX.size()),      1.0,
            d(m.explainedY.size()),      1.0,
            m.sumSquaresX,               m.sumSquaresY};
}

QString headerLine(const PlsModel &model)
{
    QString text;
    for (double v : headerValues(model))
        text += formatHeaderValue(v) + ",";
    return text + "\n";
}

// Writes row after row, though Eigen stores by column, and readPlsMatrixBlock relies on that
// order: rows (1, 2) and (3, 4) give "1,2,3,4,", each number in full decimals. An empty block
// gives "," and reads back as zero elements.
QString blockLine(const Eigen::MatrixXd &block)
{
    QString text;
    for (Eigen::Index i = 0; i < block.rows(); ++i)
        for (Eigen::Index j = 0; j < block.cols(); ++j)
            text += formatBlockValue(block(i, j)) + ",";
    if (text.isEmpty())
        text = ",";
    return text + "\n";
}

QString readErrorText(ReadError error)
{
    switch (error) {
    case ReadError::None:
        return QString();
    case ReadError::Incomplete:
        return QCoreApplication::translate("PlsModelFile", "PLS文件数组不完整，需要重新生成PLS学习文件！");
    case ReadError::OutOfRange:
        return QCoreApplication::translate("PlsModelFile", "PLS文件数组越界，需要重新生成PLS学习文件！");
    case ReadError::Mismatch:
        return QCoreApplication::translate("PlsModelFile", "头信息与实际数据不匹配");
    }
    return QString();
}

ReadError parse(const QStringList &lines, PlsModel *model)
{
    // One header line and eleven blocks; a file that could not be opened arrives with no lines and
    // ends here too.
    if (lines.size() < 12)
        return ReadError::Incomplete;

    // A short header leaves the remaining values at 0, and parts beyond the capacity are ignored.
    double header[headerCapacity] = {};
    const QStringList headerParts = lines.at(0).split(',', Qt::KeepEmptyParts);
    for (int i = 0; i < headerParts.size() && i < headerCapacity; ++i) {
        header[i] = headerParts.at(i).toDouble(); // not a number gives 0
        // Positions 1 to 22 are dimensions.
        if (i < 22 && (header[i] > largestDimension || header[i] < 0 || std::isnan(header[i])))
            return ReadError::OutOfRange;
    }
    // Takes a position counted from 1 and drops any fraction, 3.9 giving 3. Positions 1 to 22 have
    // passed the range check, so the conversion cannot overflow.
    auto dim = [&](int position) { return qint64(std::trunc(header[position - 1])); };

    // W, P, B and q describe one set of p points and A latent variables.
    const qint64 p = dim(9), a = dim(10);
    if (dim(3) != p || dim(4) != a || dim(17) != p || dim(15) != a)
        return ReadError::OutOfRange;

    // Filled apart from the caller's model, which stays untouched on every error return.
    PlsModel read;
    Eigen::MatrixXd *matrices[7] = {&read.scores,   &read.xLoadings,       &read.reservedMatrix3, &read.reservedMatrix4,
                                    &read.weights,  &read.reservedMatrix6, &read.reservedMatrix7};
    Eigen::VectorXd *vectors[4] = {&read.yLoadings, &read.coefficients, &read.explainedX, &read.explainedY};
    for (int k = 0; k < 7; ++k) {
        if (!readPlsMatrixBlock(*matrices[k], dim(2 * k + 1), dim(2 * k + 2), lines.at(k + 1)))
            return ReadError::Mismatch;
    }
    for (int m = 0; m < 4; ++m) {
        if (!readPlsVectorBlock(*vectors[m], dim(15 + 2 * m), lines.at(8 + m)))
            return ReadError::Mismatch;
    }
    read.sumSquaresX = header[22];
    read.sumSquaresY = header[23];
    *model = read;
    return ReadError::None;
}

ReadError read(const QString &path, PlsModel *model)
{
    QFile file(path);
    QStringList lines;
    if (!openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Can't open the file!";
    } else {
        // readLine keeps the line feed, the extra last part that blockParts expects.
        while (!file.atEnd())
            lines.append(QString::fromUtf8(file.readLine()));
    }
    return parse(lines, model);
}

}

// The caller's matrix changes only in the final swap, so a refused line leaves it as it was. An
// element that is not a number becomes 0 rather than an error.
bool readPlsMatrixBlock(Eigen::MatrixXd &matrix, qint64 rows, qint64 cols, const QString &line)
{
    QStringList values;
    if (rows < 0 || cols < 0 || !blockParts(line, rows * cols, &values))
        return false;
    // The line holds every element, so the matrix is no larger than the file.
    Eigen::MatrixXd filled(rows, cols);
    for (qint64 i = 0; i < rows; ++i)
        for (qint64 j = 0; j < cols; ++j)
            filled(i, j) = values.at(int(i * cols + j)).toDouble();
    matrix.swap(filled);
    return true;
}

bool readPlsVectorBlock(Eigen::VectorXd &vector, qint64 size, const QString &line)
{
    QStringList values;
    if (size < 0 || !blockParts(line, size, &values))
        return false;
    Eigen::VectorXd filled(size);
    for (qint64 i = 0; i < size; ++i)
        filled[i] = values.at(int(i)).toDouble();
    vector.swap(filled);
    return true;
}

// Blocks land in call order behind what the file already holds. Buffered bytes may fail to reach
// the file only at close, hence the error check after it.
bool appendPlsBlock(Eigen::MatrixXd block, const QString &path)
{
    const QByteArray bytes = PlsModelFile::blockLine(block).toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

bool savePlsModelFile(const PlsModel &model, const QString &path,
                      const std::function<void(const QString &)> &progress, QString *error)
{
    auto report = [&](const QString &text) {
        if (progress)
            progress(text);
    };
    auto failed = [&](const QString &why) {
        qWarning().noquote() << "PLS model not saved:" << why;
        if (error)
            *error = why;
        return false;
    };
    report(QCoreApplication::translate("PlsModelFile", "开始保存模型"));
    ReplacementFile replacement(QFile::encodeName(path).toStdString());
    if (!replacement.prepare())
        return failed(QString::fromStdString(replacement.errorString()));
    const QString work = QFile::decodeName(replacement.workPath().c_str());
    QFile file(work);
    // Starts from an empty file, since the blocks are only appended behind the header.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(path + ": " + file.errorString());
    report(QCoreApplication::translate("PlsModelFile", "创建模型"));
    const QByteArray header = PlsModelFile::headerLine(model).toUtf8();
    const bool headerWritten = file.write(header) == header.size();
    file.close();
    if (!headerWritten || file.error() != QFileDevice::NoError)
        return failed(path + ": " + file.errorString());

    const Eigen::MatrixXd *matrices[7] = {&model.scores,   &model.xLoadings,       &model.reservedMatrix3,
                                          &model.reservedMatrix4, &model.weights, &model.reservedMatrix6,
                                          &model.reservedMatrix7};
    const Eigen::VectorXd *vectors[4] = {&model.yLoadings, &model.coefficients, &model.explainedX,
                                         &model.explainedY};
    // Blocks 8 to 11 are vectors copied into one-column matrices: b = 9 takes vectors[1], the
    // coefficients.
    for (int b = 1; b <= blockCount; ++b) {
        report(QCoreApplication::translate("PlsModelFile", "写入模型数据(%1/11)").arg(b));
        const Eigen::MatrixXd block = b <= 7 ? *matrices[b - 1] : Eigen::MatrixXd(*vectors[b - 8]);
        // The temporary file goes with the replacement when this returns early.
        if (!appendPlsBlock(block, work))
            return failed(path + QStringLiteral(": block %1 of the model could not be written completely").arg(b));
    }
    // Reached only when the header and every block were written in full; each earlier failure
    // returns before it.
    if (!replacement.commit())
        return failed(QString::fromStdString(replacement.errorString()));
    report(QCoreApplication::translate("PlsModelFile", "模型建立完成"));
    return true;
}
