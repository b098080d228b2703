/*
 * Fills a category box whose shown and stored names may differ, and reads the stored name back.
 */
#include "ui/library/CategoryChoices.h"

#include "library/LibraryCategoryNames.h"

#include <QComboBox>

void addCategoryChoices(QComboBox *box, const QStringList &storedNames)
{
    for (const QString &name : storedNames)
        box->addItem(LibraryCategoryNames::displayName(name), name);
}

QString storedCategoryChoice(const QComboBox *box, int index)
{
    if (index < 0)
        index = box->currentIndex();
    const QVariant stored = box->itemData(index);
    // An item added without data gives an invalid QVariant.
    return stored.isValid() ? stored.toString() : box->itemText(index);
}
