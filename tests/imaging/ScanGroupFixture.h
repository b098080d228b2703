#pragma once

#include "records/DataSource.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"

#include <QString>
#include <QUuid>
#include <QVector>

#include <functional>

// A grid scan as the stage leaves it in the record store: the group record (its own id as group
// id) and one point record per visited grid point with "row", "column" and "name" (rows and
// columns from 1), in visiting order. Every point's processed axis is 100, 110, 120, 130, 140 and
// its processed intensity at sample i is level(row, column) + i, so the intensity at 125 (the
// sample before, at 120) is level + 2.
struct ScanGroup
{
    QUuid id;
    QList<QUuid> members;
};

inline SpectrumArraySet scanPointArrays(double level, const QVector<double> &axis = {100, 110, 120, 130, 140})
{
    SpectrumArraySet a;
    a.wavelengths = axis;
    a.processedWavelengths = axis;
    a.ramanShifts = axis;
    a.processedRamanShifts = axis;
    for (int i = 0; i < axis.size(); ++i) {
        a.rawSpectra.append(level + i);
        a.darkSubtractedSpectra.append(level + i);
        a.resampledSpectra.append(level + i);
        a.processedSpectra.append(level + i);
    }
    a.wavenumbers.fill(0.0, axis.size());
    a.processedWavenumbers.fill(0.0, axis.size());
    a.darkSpectra.fill(0.0, axis.size());
    a.resampledDarkSpectra.fill(0.0, axis.size());
    return a;
}

inline QUuid appendScanGroupRecord(DataSource &store, const QString &name = QStringLiteral("显微图谱-120000"))
{
    SpectrumRecord group;
    const QUuid id = QUuid::createUuid();
    group[RecordKey::Id] = id;
    group[RecordKey::GroupId] = id;
    group[RecordKey::Name] = name;
    store.append(scanPointArrays(0.0), group);
    return id;
}

inline QUuid appendScanPoint(DataSource &store, const QUuid &group, int row, int column, const SpectrumArraySet &arrays)
{
    SpectrumRecord point;
    const QUuid id = QUuid::createUuid();
    point[RecordKey::Id] = id;
    point[RecordKey::GroupId] = group;
    point[RecordKey::Name] = QString("DATA-120000-X%1-Y%2").arg(column - 1).arg(row);
    point[RecordKey::Row] = QString::number(row);
    point[RecordKey::Column] = QString::number(column);
    point[RecordKey::IndexX] = column - 1;
    point[RecordKey::IndexY] = row;
    store.append(arrays, point);
    return id;
}

// rows × columns points visited row by row; keep(row, column) false leaves a point out.
inline ScanGroup appendScanGroup(DataSource &store, int rows, int columns, const std::function<double(int, int)> &level,
                                 const std::function<bool(int, int)> &keep = nullptr)
{
    ScanGroup g;
    g.id = appendScanGroupRecord(store);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            if (keep && !keep(r, c))
                continue;
            g.members.append(appendScanPoint(store, g.id, r, c, scanPointArrays(level(r, c))));
        }
    }
    return g;
}
