#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// The one entry of every reader of files from outside: a name that exists and is
// not a regular file (folder, pipe, device, socket) is refused before it is opened,
// so a pipe never holds the reader and nothing is read from a device.

// The operator's text for why the name is not read (in the style of the import's
// messages); empty when it is a regular file or does not exist.
QString notRegularFileText(const QString &path);

// Opens the file (its name already set) with the mode when it is a regular file or
// a resource; false otherwise, with the cause in *cause when given: the text above,
// or the file's own error when the opening failed.
bool openRegularFile(QFile &file, QIODevice::OpenMode mode, QString *cause = nullptr);

// The opened file's content up to limit bytes, without setting aside the whole limit
// for a small file (a read of limit bytes reserves that much memory first).
QByteArray readAtMost(QFile &file, qint64 limit);
