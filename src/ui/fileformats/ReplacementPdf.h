#pragma once

#include <QString>

#include <memory>

class QPrinter;
class ReplacementFile;

// A PDF written under the program's one writing rule: the printer prints into the
// temporary file of a ReplacementFile, which replaces the target only when the
// printing ended cleanly and the PDF is complete. A printer given a path writes
// into it directly: a full disk would leave half a report in place of the old one
// and still look like a success, and a pipe as target would hold the window.
class ReplacementPdf
{
public:
    // printerMode is a QPrinter::PrinterMode.
    ReplacementPdf(const QString &path, int printerMode);
    ~ReplacementPdf();
    ReplacementPdf(const ReplacementPdf &) = delete;
    ReplacementPdf &operator=(const ReplacementPdf &) = delete;

    // The A4 PDF printer on the temporary file; null when the target is refused
    // (a folder, device or pipe, a folder that takes no new file); errorString() says why.
    QPrinter *printer();
    // Moves the PDF over the target when the printing ended cleanly (printed) and the
    // file is complete; false with the cause otherwise, the old file as it was.
    bool commit(bool printed);
    // Names the target; empty until something failed.
    QString errorString() const { return error; }
    // Records a cause found by the caller (the page could not be laid out, ...); false.
    bool fail(const QString &why);

private:
    bool complete() const;

    QString path;
    int mode;
    std::unique_ptr<ReplacementFile> file;
    std::unique_ptr<QPrinter> pdf;
    QString error;
};
