/*
 * Formats a matrix into one in-memory text and hands that text whole to the file replacement, so
 * the same bytes can be had with or without a file.
 */
#include "calibration/MatrixTextFile.h"

#include "app/ReplacementFile.h"

#include <QFile>

QByteArray matrixText(const Eigen::MatrixXd &matrix, const QByteArray &columnSeparator, const QByteArray &rowSeparator)
{
    QByteArray text;
    for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
        for (Eigen::Index c = 0; c < matrix.cols(); ++c) {
            if (c > 0)
                text += columnSeparator;
            // QByteArray::number formats in the C locale whatever the process locale is.
            text += QByteArray::number(matrix(r, c), 'g', 6);
        }
        // With " " and "\r\n", the rows (1, 2) and (3, 4) become "1 2\r\n3 4\r\n"; a matrix
        // without rows gives an empty text.
        text += rowSeparator;
    }
    return text;
}

bool writeMatrixTextFile(const Eigen::MatrixXd &matrix, const QString &path, const QByteArray &columnSeparator,
                         const QByteArray &rowSeparator, QString *error)
{
    const QByteArray text = matrixText(matrix, columnSeparator, rowSeparator);
    std::string why;
    if (ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), text.constData(), std::size_t(text.size()),
                                    &why))
        return true;
    // The cause is optional: with a null error the caller learns of the failure from the result
    // alone.
    if (error)
        *error = QString::fromStdString(why);
    return false;
}
