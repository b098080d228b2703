#pragma once

#include <QStringList>

class QComboBox;

// The library's categories as a box offers them: each shown in the interface's words, holding its
// stored name, which is what a record, a query or an export is given.
void addCategoryChoices(QComboBox *box, const QStringList &storedNames);
// The stored name of the choice at index (the current one when -1); a choice added without one,
// such as "所有类别", gives its text.
QString storedCategoryChoice(const QComboBox *box, int index = -1);
