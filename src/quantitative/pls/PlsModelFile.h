#pragma once

#include "quantitative/pls/PlsModel.h"

#include <QString>
#include <QStringList>

#include <functional>

// The PLS model file: a header line of 24 comma-terminated numbers (the
// dimensions of the eleven blocks and the two sums of squares), then one line
// per block with its elements in row-major order, each followed by ",".
namespace PlsModelFile {

// Header values: fixed-point with 20 decimals.
QString formatHeaderValue(double v);
// Block values: 4 decimals when |v| > 10, else 20 decimals.
QString formatBlockValue(double v);
// The 24 header values of a model, in file order.
QVector<double> headerValues(const PlsModel &model);
// The header line, with its final "\n".
QString headerLine(const PlsModel &model);
// One block's line, with its final "\n"; an empty block is ",\n".
QString blockLine(const Eigen::MatrixXd &block);

// Why a file was refused.
enum class ReadError {
    None,
    Incomplete,  // fewer than 12 lines (or the file could not be opened)
    OutOfRange,  // a dimension negative or above 10000, or blocks whose sizes disagree
    Mismatch,    // a block line whose value count differs from its header
};
// The operator's text for a refusal (empty for None).
QString readErrorText(ReadError error);

// Reads a model file into *model; on any refusal *model is left untouched.
ReadError read(const QString &path, PlsModel *model);
// The same on lines already read (each with its line end, as a text-mode read gives them).
ReadError parse(const QStringList &lines, PlsModel *model);

}

// Fills a matrix of the given size from one block line; false when the line's
// value count does not match (the matrix is then left untouched).
bool readPlsMatrixBlock(Eigen::MatrixXd &matrix, qint64 rows, qint64 cols, const QString &line);
bool readPlsVectorBlock(Eigen::VectorXd &vector, qint64 size, const QString &line);

// Appends one block's line to the file; false when the file could not be
// opened or the line not written completely.
bool appendPlsBlock(Eigen::MatrixXd block, const QString &path);

// Writes the whole model file through a temporary file beside the target,
// which replaces the target only when every line was written. The progress
// texts ("开始保存模型", "创建模型", "写入模型数据(b/11)", "模型建立完成") go to
// progress. False when the file could not be written (the target is untouched,
// no temporary file is left, and error, when given, says why).
bool savePlsModelFile(const PlsModel &model, const QString &path,
                      const std::function<void(const QString &)> &progress, QString *error = nullptr);
