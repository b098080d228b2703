/*
 * Prints an A4 report into a temporary file and lets it replace the target only once it is whole.
 * The caller takes the printer, paints, ends the painting and then calls commit. A refused target
 * or cut-off output leaves its cause in the error text.
 */
#include "ui/fileformats/ReplacementPdf.h"

#include "app/ReplacementFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>

ReplacementPdf::ReplacementPdf(const QString &path, int printerMode)
    : path(path), mode(printerMode), file(std::make_unique<ReplacementFile>(QFile::encodeName(path).toStdString()))
{
}

ReplacementPdf::~ReplacementPdf()
{
    // The printer closes its output before the temporary file is dropped.
    pdf.reset();
}

QPrinter *ReplacementPdf::printer()
{
    // Later calls get the same printer, so the temporary file is prepared only once.
    if (pdf)
        return pdf.get();
    if (path.isEmpty()) {
        fail(QCoreApplication::translate("ReplacementPdf", "no file chosen"));
        return nullptr;
    }
    if (!file->prepare()) {
        error = QString::fromStdString(file->errorString());
        return nullptr;
    }
    pdf = std::make_unique<QPrinter>(QPrinter::PrinterMode(mode));
    pdf->setPageSize(QPageSize(QPageSize::A4));
    pdf->setOutputFormat(QPrinter::PdfFormat);
    pdf->setOutputFileName(QFile::decodeName(file->workPath().c_str()));
    // Set again after the name, because QPrinter can choose its format from a file name's suffix.
    pdf->setOutputFormat(QPrinter::PdfFormat);
    return pdf.get();
}

bool ReplacementPdf::fail(const QString &why)
{
    error = path + ": " + why;
    return false;
}

// Complete means it ends with its trailer's end mark, which a full disk or a file
// size limit cuts off.
bool ReplacementPdf::complete() const
{
    QFile written(QFile::decodeName(file->workPath().c_str()));
    if (!written.open(QIODevice::ReadOnly) || written.size() <= 0)
        return false;
    // The end mark sits in the last bytes, so 64 are enough: a 1000-byte file is read from 936, a
    // 40-byte one from 0.
    written.seek(std::max<qint64>(0, written.size() - 64));
    return written.readAll().contains("%%EOF");
}

bool ReplacementPdf::commit(bool printed)
{
    // Without a printer nothing was written; a cause recorded by printer() stays as it is.
    if (!pdf)
        return false;
    if (!printed || !complete()) {
        file->discard();
        return fail(QCoreApplication::translate("ReplacementPdf", "the report could not be written completely"));
    }
    if (!file->commit()) {
        error = QString::fromStdString(file->errorString());
        return false;
    }
    return true;
}
