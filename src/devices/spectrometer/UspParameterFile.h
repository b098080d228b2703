#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class SpectrometerManager;

// A ".usp" parameter file and the seven EEPROM pages it fills. The file is text of
// "name=value" lines; the value is the text between the first "=" and the next one
// (or the line's end). Line 1 to 5 give the texts of pages 0 to 4; line 18 gives
// page 17 ("flag,flag,number,number"); line 22 gives page 80 (numbers separated by
// ",", the last element not used). Every page is written as 15 bytes.
class UspParameterFile
{
public:
    static constexpr int kPageBytes = 15;
    static constexpr int kTextPages = 5;
    static constexpr int kFlagsLine = 18;
    static constexpr int kNumbersLine = 22;
    static constexpr int kFlagsPage = 17;
    static constexpr int kNumbersPage = 80;
    static constexpr int kNumberPairs = 7;
    // The pause after each page write, before the device takes the next one.
    static constexpr int kPagePauseMs = 300;

    enum class Error { None, CannotOpen, TooFewLines, MissingEquals, FlagsLineElements, TextTooLong };

    struct Page
    {
        int slot = 0;
        QByteArray bytes; // kPageBytes bytes
    };

    // The values taken from a file: the five page texts, the four elements of the
    // flags line and the elements of the numbers line.
    QStringList texts;
    QStringList flagsLine;
    QStringList numbersLine;

    bool isEmpty() const { return texts.isEmpty(); }

    // Parses the file's content ("\n" or "\r\n" line ends). On an error answers it,
    // with the (1-based) line in *line where one is to blame, and leaves this
    // object as it was.
    Error parse(const QByteArray &content, int *line = nullptr);
    // Reads the file without changing it and parses it.
    Error read(const QString &path, int *line = nullptr);

    // The seven pages in the order they are written: 0 to 4, 17, 80.
    QVector<Page> pages() const;

    // Writes the pages to the device, pausing (through pause, with the nominal
    // length in ms) after each one. A page counts as written only when the device
    // reports all its bytes moved; the first one that is not stops the write.
    // Answers the slot of that page, or -1 when all seven were written.
    static int writePages(SpectrometerManager &manager, const QString &key, const QVector<Page> &pages,
                          const std::function<void(int)> &pause);
};
