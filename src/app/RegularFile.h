#pragma once

// What a name stands for, found without opening it. Only regular files are read as
// files from outside: opening a pipe for reading waits for a writer that may never
// come, a device such as /dev/zero never ends, and a folder holds no content.
// Plain C++ (no Qt), so the format classes without Qt use the same look.
enum class FileKind { Missing, Regular, Folder, Pipe, Device, Socket, Other };

// Follows links, as opening the name would.
FileKind fileKindOf(const char *path);

// Why a name of this kind is not read as a file ("is a pipe", ...); empty for a
// regular or a missing file (the opening itself tells why a missing one fails).
const char *notRegularFileCause(FileKind kind);
