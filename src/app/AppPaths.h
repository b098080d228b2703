#pragma once

#include <QString>

// The folders the workbench lives in.
namespace AppPaths {
// The application folder, where the program keeps what it writes (libraries, models,
// calibrations, the analysis service's database): TARVEX_APP_DIR when set, else the per-user data
// folder, created on first use. The executable's folder belongs to the build or the installation,
// which a user may not write and which two users would share.
QString applicationDir();
// The per-user data folder, <generic data location>/TarvexPlus; not created here.
QString dataDir();
// The folder of the running executable, where the files shipped with the program lie.
QString executableDir();
// A file the program reads but does not write (the analysis service, a report script, a device's
// correction table): the application folder's copy where there is one, so a user's own file wins,
// else the one shipped beside the executable.
QString shippedFile(const QString &relativePath);
}
