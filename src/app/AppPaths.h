#pragma once

#include <QString>

// The folders the workbench lives in.
namespace AppPaths {
// The program's folder: TARVEX_APP_DIR when set, else the executable's folder
// (the current directory before the application object exists).
QString applicationDir();
// The per-user data folder, <generic data location>/TarvexPlus; not created here.
QString dataDir();
}
