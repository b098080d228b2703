#pragma once

#include <QByteArray>
#include <QString>

// Appends text to a file that grows row by row (one-file logs of frames and spectra). Every
// append is one hand-over to the system, so a row is complete in the file before the next one
// is formed; a row that could not be written whole is cut off again, so the file never keeps
// half a row. A target that exists and is not a regular file (a folder, a pipe, a device) is
// refused: appending to it would report rows that were never stored.
class AppendFile
{
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile &) = delete;
    AppendFile &operator=(const AppendFile &) = delete;

    // Opens the file for appending, creating it when missing; false with the cause in *error.
    bool open(const QString &path, QString *error = nullptr);
    bool isOpen() const { return fd >= 0; }
    QString path() const { return openPath; }
    // Appends the bytes whole; false (the file as it was before) with the cause in *error.
    bool append(const QByteArray &bytes, QString *error = nullptr);
    // For files of line-ended rows: cuts a last row that lacks its line end (a writer
    // killed in the middle of a row left it), so the next row does not continue it.
    // True when the file now ends on a whole row (or is empty); false with the cause.
    bool trimTornRow(QString *error = nullptr);
    // Bytes cut by the last trimTornRow.
    long long trimmedBytes() const { return trimmed; }
    void close();

    // Open, append, close in one go.
    static bool appendWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr);

private:
    int fd = -1;
    long long size = 0;
    long long trimmed = 0;
    QString openPath;
};

// Appends the value to out as QString::number(value, 'g', 6) writes it (printf's "%.6g", but a
// negative zero is 0): 400.123, 65535, 1.5e-05, 0, inf, nan. Formatting without QString, for the paths
// that write a few thousand numbers per frame.
void appendGeneral6(QByteArray &out, double value);
