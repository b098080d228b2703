#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// One substance of the analysis service's mixture answer: its name and its fraction (0 … 1).
using MixtureMatchEntry = QPair<QString, double>;

// The analysis service's reply texts. The service is any process listening on
// its local port, so a reply may be anything: these read what they can and leave
// the rest out.
namespace AnalysisReply {
// "A,0.25,B,0.75," → (A, 0.25), (B, 0.75); pairs without a name are left out.
QVector<MixtureMatchEntry> mixture(const QString &reply);
// "3,17," → 3, 17: the decimal ids of a classification reply; fields that are
// not a whole number from 0 to INT_MAX are left out; the failure answer "500" gives none.
QVector<int> classificationIds(const QString &reply);
}
