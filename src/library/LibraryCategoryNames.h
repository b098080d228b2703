#pragma once

#include <QString>

// The categories every new library is created with are stored under their Chinese names, which
// files, peers and the network library rely on; an interface in another language shows them in
// its own words. A category the operator named is shown as stored.
namespace LibraryCategoryNames {
// The stored name as the interface shows it.
QString displayName(const QString &storedName);
}
