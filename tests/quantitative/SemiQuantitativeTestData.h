#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QVector>

// Folders of spectrum files for the semi-quantitative tests: two columns, x then intensity.
namespace SemiQuantitativeTestData {

// first, first + step, ... (count values).
inline QVector<double> sqAxis(double first, double step, int count)
{
    QVector<double> x;
    for (int i = 0; i < count; ++i)
        x << first + step * i;
    return x;
}

// 200 … 3000 cm-1 in steps of 1.
inline QVector<double> sqRamanAxis()
{
    return sqAxis(200, 1, 2801);
}

// A flat spectrum of `level` over x with the given values at the given axis values.
inline QVector<double> sqSpectrum(const QVector<double> &x, double level, const QMap<double, double> &values = {})
{
    QVector<double> y(x.size(), level);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int i = x.indexOf(it.key());
        if (i >= 0)
            y[i] = it.value();
    }
    return y;
}

inline bool sqWriteSpectrum(const QString &path, const QVector<double> &x, const QVector<double> &y)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text;
    for (int i = 0; i < x.size() && i < y.size(); ++i)
        text += QByteArray::number(x.at(i), 'g', 17) + "," + QByteArray::number(y.at(i), 'g', 17) + "\n";
    return f.write(text) == text.size();
}

// A folder root/name of one file per spectrum, "s00.csv", "s01.csv", ... in order.
inline QString sqFolder(const QString &root, const QString &name, const QVector<double> &x,
                      const QVector<QVector<double>> &spectra)
{
    const QString path = root + "/" + name;
    QDir().mkpath(path);
    for (int i = 0; i < spectra.size(); ++i)
        sqWriteSpectrum(path + QString("/s%1.csv").arg(i, 2, 10, QChar('0')), x, spectra.at(i));
    return path;
}

inline QString sqFileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace SemiQuantitativeTestData
