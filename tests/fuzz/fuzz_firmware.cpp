// A firmware upgrade file: the first byte chooses whether the rest is decrypted
// first (as the upgrade does) or checked as already decrypted bytes, so the
// checks of header, descriptor, part places and digests are reached either way.
#include "devices/firmware/FirmwareCrypto.h"
#include "FuzzSupport.h"
#include "devices/firmware/FirmwareImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QByteArray plain = rest;
    if (data[0] & 1) {
        plain = FirmwareCrypto::decrypt(rest, QByteArrayLiteral("fuzz passphrase"));
        FUZZ_CHECK(plain.size() == (rest.size() % 16 == 0 ? rest.size() : 0));
    }
    QString error;
    QByteArray part1("old"), part2("old");
    int last = 0;
    const bool ok = FirmwareImage::verify(plain, error, part1, part2, [&last](int percent) {
        FUZZ_CHECK(percent > last && percent <= 20);
        last = percent;
    });
    if (ok) {
        FUZZ_CHECK(error.isEmpty() && last == 20);
        FUZZ_CHECK(part1.size() <= plain.size() && part2.size() <= plain.size());
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    return 0;
}
