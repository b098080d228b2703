#pragma once

#include <Eigen/Core>

#include <QByteArray>
#include <QString>

// Writes a dense matrix of doubles as text: each row's values in column order with the column
// separator between two values, then the row separator after every row (the last one included).
// Values take the general notation with 6 significant digits in the C locale ("1.23457e-05",
// "0.5", "nan", "inf"). The file is replaced only once the new one is complete; false, with the
// cause in *error and any old file untouched, when it cannot be written.
bool writeMatrixTextFile(const Eigen::MatrixXd &matrix, const QString &path, const QByteArray &columnSeparator,
                         const QByteArray &rowSeparator, QString *error = nullptr);

// The text writeMatrixTextFile writes.
QByteArray matrixText(const Eigen::MatrixXd &matrix, const QByteArray &columnSeparator, const QByteArray &rowSeparator);
