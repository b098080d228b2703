/*
 * Classifies a path by its stat mode and gives the English cause for refusing a kind that is not a
 * regular file.
 */
#include "app/RegularFile.h"

#include <sys/stat.h>

FileKind fileKindOf(const char *path)
{
    struct stat st {};
    // Any stat failure counts as Missing, also a dangling link or a folder on the way that may not
    // be searched.
    if (!path || !*path || ::stat(path, &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(st.st_mode))
        return FileKind::Pipe;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FileKind::Device;
    if (S_ISSOCK(st.st_mode))
        return FileKind::Socket;
    return FileKind::Other;
}

const char *notRegularFileCause(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing:
    case FileKind::Regular:
        return "";
    case FileKind::Folder:
        return "is a folder";
    case FileKind::Pipe:
        return "is a pipe";
    case FileKind::Device:
        return "is a device";
    case FileKind::Socket:
        return "is a socket";
    // Leaves the switch for the general text below; with no default label, compilers can warn
    // about a kind not handled.
    case FileKind::Other:
        break;
    }
    return "not a regular file";
}
