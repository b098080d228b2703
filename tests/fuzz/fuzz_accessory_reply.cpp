// Replies of the serial accessories: the temperature stage's carriage-return
// answers (text and number after the last "=", the confirmation character) and
// the power supply's measurement lines.
#include "FuzzSupport.h"
#include "accessories/It6322aSupply.h"
#include "accessories/StageReply.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), int(size));
    QByteArray text("kept");
    if (StageReply::textAfterEquals(reply, &text))
        FUZZ_CHECK(text.size() < reply.size() && !text.contains('='));
    double value = 0;
    if (StageReply::numberAfterEquals(reply, &value))
        FUZZ_CHECK(std::isfinite(value));
    const int last = StageReply::lastCharacter(reply);
    FUZZ_CHECK(last == -1 || (last >= 0 && last <= 255 && reply.endsWith('\r')));
    const QList<double> values = It6322aSupply::parseValues(reply);
    FUZZ_CHECK(values.size() <= 3);
    return 0;
}
