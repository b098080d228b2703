#pragma once

#include <QString>

// The categories every new library is created with are stored under their Chinese names, which
// files, peers and the network library rely on; an interface in another language shows them in
// its own words. A category the operator named is shown as stored.
namespace LibraryCategoryNames {
// The stored name as the interface shows it.
QString displayName(const QString &storedName);
// Whether the stored name is one of those the library is created with (or "未知").
bool isBuiltIn(const QString &storedName);
// Whether the operator's export may take the records of the category with this stored name: a
// category the operator made, in whatever language it was named ("用户…" and "其他" among them),
// never a built-in one, nor "所有类别" or none.
bool isOperatorsOwn(const QString &storedName);
}
