/*
 * Builds the multipart POST that carries the library file to the device; nothing here sends it. A
 * boundary is drawn until the file does not contain it, body() puts it between the parts, and
 * request() names it in the Content-Type header. Both therefore have to be given the same
 * boundary, and bodyLength has to be the size of exactly the bytes body() returned.
 */
#include "library/browser/HandheldLibraryUpload.h"

#include <QRandomGenerator>
#include <QString>

namespace HandheldLibraryUpload {

QByteArray boundary(quint32 first, quint32 second, quint32 third)
{
    return QByteArray(27, '-') + QByteArray::number(first) + QByteArray::number(second) + QByteArray::number(third);
}

QByteArray boundaryFor(const QByteArray &file, QRandomGenerator &random)
{
    for (;;) {
        // The third number is drawn first, as the device's own uploads do.
        const quint32 third = random.generate();
        const quint32 second = random.generate();
        const quint32 first = random.generate();
        const QByteArray b = boundary(first, second, third);
        if (!file.contains(b))
            return b;
    }
}

QByteArray body(const QByteArray &b, const QByteArray &file)
{
    const QByteArray crlf("\r\n");
    QByteArray out;
    out.reserve(file.size() + 512);
    out += "--" + b + crlf;
    out += "Content-Disposition: form-data; name=\"name\"" + crlf;
    out += "Content-Transfer-Encoding: 8bit" + crlf + crlf;
    out += QString::fromUtf8("文件名称").toUtf8();
    out += crlf + "--" + b + crlf;
    out += "Content-Disposition: form-data; name=\"visibility\"" + crlf;
    out += "Content-Transfer-Encoding: 8bit" + crlf + crlf;
    out += "0";
    out += crlf + "--" + b + crlf;
    out += "Content-Disposition: form-data; name=\"upfile\"; filename=\"speclib.db\"" + crlf;
    out += "Content-Transfer-Encoding: 8bit" + crlf + crlf;
    out += file;
    // The CR LF in front of a delimiter belongs to the delimiter, so the file's bytes arrive
    // without an added line end. The two hyphens after the boundary mark the last one.
    out += crlf + "--" + b + "--" + crlf;
    return out;
}

QNetworkRequest request(const QUrl &url, const QByteArray &b, qint64 bodyLength)
{
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=") + b);
    r.setHeader(QNetworkRequest::ContentLengthHeader, bodyLength);
    return r;
}

} // namespace HandheldLibraryUpload
