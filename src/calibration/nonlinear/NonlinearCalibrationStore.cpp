/*
 * Converts between rows of coefficient texts, the bytes of a comma-separated file and numbers, and
 * separately packs one row of cells into buffers for the memory slots. fileText only builds bytes,
 * and writeFile puts them on disk. parseFile and slotBuffers collect into a local list and assign
 * the output as their last step, so a false return leaves the caller's list as it was.
 */
#include "calibration/nonlinear/NonlinearCalibrationStore.h"

#include "calibration/MemorySlotText.h"
#include "app/ReplacementFile.h"

#include <QDir>
#include <QFile>
#include <QVector>

#include <string>

namespace NonlinearCalibrationStore {

QList<int> coefficientSlots()
{
    return {13, 12, 11, 10, 9, 8, 7, 6};
}

QByteArray fileText(const QList<QStringList> &rows)
{
    QByteArray text;
    for (const QStringList &row : rows) {
        text += row.join(',').toLatin1();
        text += "\r\n";
    }
    return text;
}

bool writeFile(const QString &folder, const QByteArray &text, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(fileName()));
    std::string why;
    if (!ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), text.constData(), size_t(text.size()),
                                     &why)) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    return true;
}

bool parseFile(const QByteArray &text, QList<QVector<double>> *rows)
{
    QList<QVector<double>> parsed;
    for (QByteArray line : text.split('\n')) {
        // Splitting at "\n" leaves the "\r" of each "\r\n" behind; it has to go before the last
        // part is read as a number.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QVector<double> row;
        for (const QByteArray &part : line.split(',')) {
            if (part.isEmpty())
                continue;
            double value = 0.0;
            if (!MemorySlotText::toNumber(QString::fromLatin1(part), &value))
                return false;
            row << value;
        }
        // Counted after empty parts were dropped, so eight numbers followed by a trailing comma
        // still make a row of eight.
        if (row.size() != 8 && row.size() != 10)
            return false;
        parsed << row;
    }
    *rows = parsed;
    return true;
}

bool slotBuffers(const QStringList &cells, QList<QByteArray> *buffers)
{
    // Buffers and slots are paired by index, so buffer 0 belongs to slot 13 and buffer 7 to slot
    // 6.
    if (cells.size() != coefficientSlots().size())
        return false;
    QList<QByteArray> built;
    for (const QString &cell : cells) {
        QByteArray buffer;
        if (cell.isEmpty() || !MemorySlotText::numberBuffer(cell, &buffer))
            return false;
        built << buffer;
    }
    *buffers = built;
    return true;
}

} // namespace NonlinearCalibrationStore
