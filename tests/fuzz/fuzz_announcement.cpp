// A datagram on the discovery port, from any host of the network: the tag check,
// the body and its "key:value" items, as both discovery dialogs read them, and
// the sender address text.
#include "FuzzSupport.h"
#include "devices/spectrometer/NetworkAnnouncement.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), int(size));
    const bool tagged = NetworkAnnouncement::hasTag(datagram);
    FUZZ_CHECK(!tagged || size >= 11);
    const QString body = NetworkAnnouncement::body(datagram);
    NetworkAnnouncement::Items items;
    items.model = QStringLiteral("kept");
    if (NetworkAnnouncement::parseItems(body, &items)) {
        // Every item had one ':' so no value holds one.
        FUZZ_CHECK(!items.model.contains(':') && !items.serial.contains(':'));
        FUZZ_CHECK(items.hasModel || items.model.isEmpty());
        FUZZ_CHECK(!items.serial.contains('~') || items.serial.startsWith('~'));
    } else {
        // What came before the bad item, nothing older.
        FUZZ_CHECK(items.hasModel || items.model.isEmpty());
        FUZZ_CHECK(items.hasSerial || items.serial.isEmpty());
    }
    const QString sender = QString::fromUtf8(datagram);
    const QString device = NetworkAnnouncement::deviceAddress(sender);
    FUZZ_CHECK(device.size() <= sender.size() && !device.contains(':'));
    return 0;
}
