#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

class QRandomGenerator;

// The upload of the local library file to a handheld spectrometer: one multipart/form-data POST
// (CR LF line ends) of the parts "name" ("文件名称"), "visibility" ("0") and "upfile" (the file,
// named "speclib.db"), each with "Content-Transfer-Encoding: 8bit" and no Content-Type line.
namespace HandheldLibraryUpload {

// 27 hyphens, then the three numbers in decimal.
QByteArray boundary(quint32 first, quint32 second, quint32 third);
// A boundary of three random numbers that does not occur in the file (drawn again when it does).
QByteArray boundaryFor(const QByteArray &file, QRandomGenerator &random);
QByteArray body(const QByteArray &boundary, const QByteArray &file);
// The POST to the device's base URL: only Content-Type and Content-Length set.
QNetworkRequest request(const QUrl &url, const QByteArray &boundary, qint64 bodyLength);

} // namespace HandheldLibraryUpload
