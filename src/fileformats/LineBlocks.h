#pragma once

#include <QByteArray>

class QIODevice;

// The lines of a file read in large blocks, without their line ends (LF, or CR LF as a
// text-mode read gives them). A large file is read at the speed of what is done with its
// lines, not of a read call and a buffer per line. A read error ends the lines; the device
// keeps the error.
class LineBlocks
{
public:
    // Blocks of 1 MiB, or less for a smaller file.
    explicit LineBlocks(QIODevice &device);

    // The next line as [begin, end), valid until the next call; false at the end of the file.
    bool next(const char *&begin, const char *&end);

private:
    QIODevice &device;
    QByteArray block;
    QByteArray carry;
    QByteArray joined;
    int pos = 0;
    int filled = 0;
    bool atEnd = false;
};
