/*
 * Orders test data sets and formats their values as text for the panel and the report script.
 */
#include "quantitative/semiquant/SemiQuantitativeData.h"

#include <QStringList>

#include <utility>

void sortTestDataSets(QVector<TestDataSet> &sets)
{
    for (int i = 0; i < sets.size(); ++i) {
        int smallest = i;
        for (int j = i + 1; j < sets.size(); ++j) {
            // On equal concentrations the strict comparison keeps the earlier index.
            if (sets.at(j).concentration < sets.at(smallest).concentration)
                smallest = j;
        }
        if (smallest != i)
            std::swap(sets[i], sets[smallest]);
    }
}

QString joinSemiQuantitativeValues(const QVector<double> &values)
{
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'g', 6);
    return texts.join(',');
}

// The concentration line keeps its trailing comma, unlike joinSemiQuantitativeValues(): sets at 1
// and 2.5 give "Concentration,1,2.5,". With no sets it is "Concentration,".
QByteArray semiQuantitativeInfoText(const QString &substanceName, const QVector<TestDataSet> &sets,
                                    const QString &saveFolder)
{
    QString text = "Name," + substanceName + "\nConcentration,";
    for (const TestDataSet &set : sets)
        text += QString::number(set.concentration, 'g', 6) + ",";
    text += "\nAddr," + saveFolder + "\n";
    return text.toUtf8();
}
