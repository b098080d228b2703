/*
 * Reads a library's categories into a row list that the other methods address by row number, and
 * adds or removes a category in a local library. Locally a second list holds the spectrum count of
 * the row at the same position; in network mode it stays empty. Until load runs there are no rows,
 * and it runs again after changes, so row numbers held from before then may mean another category.
 */
#include "library/LibraryCategoryEdit.h"

#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/LibraryNetworkSide.h"

#include <QLocale>

// Also false without a library, so callers test m_library separately.
bool LibraryCategoryEdit::isNetwork() const
{
    return m_library && m_library->mode() == 2;
}

void LibraryCategoryEdit::load(Order order)
{
    m_rows.clear();
    m_counts.clear();
    if (!m_library)
        return;
    if (isNetwork()) {
        if (DbNetworkHelper *client = m_library->networkClient()) {
            m_rows = client->categories();
        } else if (LibraryNetworkSide *side = m_library->networkSide()) {
            // Ids and names arrive as two lists paired by position; an entry without a partner is
            // dropped.
            const QList<int> ids = side->getCategoryIds();
            const QStringList names = side->getCategoryNames();
            for (int i = 0; i < ids.size() && i < names.size(); ++i)
                m_rows << QVariantMap{{"id", ids[i]}, {"name", names[i]}};
        }
        return;
    }
    m_rows = m_library->query(order == Order::NewestFirst ? QStringLiteral("select * from category ORDER BY id DESC")
                                                          : QStringLiteral("select * from category ORDER BY id ASC"));
    loadCounts();
}

void LibraryCategoryEdit::loadCounts()
{
    m_counts.clear();
    for (const QVariantMap &row : m_rows) {
        // The result column is named by the expression's own text, so the select and the value()
        // key must stay identical. A failed count still appends 0, which keeps later counts beside
        // their rows.
        const QList<QVariantMap> result = m_library->query(
            QStringLiteral("SELECT COUNT(cateid) FROM spectra where cateid = ?"), QVariantList{row.value("id")});
        m_counts << (result.size() == 1 ? result.first().value("COUNT(cateid)").toInt() : 0);
    }
}

QStringList LibraryCategoryEdit::rowTexts(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariantMap &r = m_rows.at(row);
    if (isNetwork())
        return {r.value("name").toString(), QString(), r.value("description").toString(), QString()};
    return {r.value("name").toString(), QString::number(m_counts.value(row)), r.value("desc").toString(),
            r.value("createdate").toString()};
}

// A row out of range gives 0, which isPreset counts as a preset.
int LibraryCategoryEdit::idAt(int row) const
{
    return m_rows.value(row).value("id").toInt();
}

QString LibraryCategoryEdit::timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + ' '
           + QLocale::system().dayName(time.date().dayOfWeek(), QLocale::ShortFormat);
}

bool LibraryCategoryEdit::add(const QString &name, const QString &description, const QDateTime &now)
{
    if (!m_library || isNetwork())
        return false;
    QVariantMap record;
    record["name"] = name;
    record["desc"] = description;
    record["modifydate"] = timeText(now);
    record["createdate"] = timeText(now);
    if (!m_library->insertCategory(record))
        return false;
    load(Order::NewestFirst);
    return true;
}

bool LibraryCategoryEdit::remove(int row)
{
    if (!m_library || isNetwork() || row < 0 || row >= m_rows.size())
        return false;
    // Taken before load replaces the rows. The update binds, in order, the new category id, the id
    // whose name is looked up, the name used if that lookup finds none, and this id.
    const int id = idAt(row);
    if (isPreset(id))
        return false;
    // The spectra first: a category that is gone can no longer be found to move them from. Their
    // stored category name follows, so that no search lists them under the deleted one.
    const bool moved = m_library->execUpdateSql(
        QStringLiteral("update spectra set cateid = ?, catename = coalesce((select name from category where id = ?), ?)"
                       " where cateid = ?"),
        QVariantList{-1, -1, QString::fromUtf8("未知"), id});
    // If the update fails the category stays; the list is read again either way.
    const bool deleted = moved && m_library->deleteCategory(id);
    load(Order::OldestFirst);
    return deleted;
}
