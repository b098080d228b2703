// What the radiometry result server's client sends, one read at a time: only the
// whole request alone counts, and the log shows a bounded view of any bytes.
#include "FuzzSupport.h"
#include "colour/radiometry/RadiaResultServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray received(reinterpret_cast<const char *>(data), int(size));
    QString logText;
    const bool request = RadiaResultServer::readRequest(received, &logText);
    FUZZ_CHECK(request == (received == RadiaResultServer::requestBytes()));
    // At most 64 bytes, each shown in at most six characters, and the count.
    FUZZ_CHECK(logText.size() <= 64 * 6 + 64);
    quint16 port = 1;
    if (RadiaResultServer::parsePort(QString::fromLatin1(received.constData(), received.size()), &port))
        FUZZ_CHECK(size >= 1 && size <= 6); // up to five digits, perhaps a final line feed
    return 0;
}
