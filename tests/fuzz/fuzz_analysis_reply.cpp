// A reply of the local analysis service (any process that listens on its port
// may give it): read as the mixture answer and as the classification ids.
#include "FuzzSupport.h"
#include "identification/AnalysisReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QVector<MixtureMatchEntry> mixture = AnalysisReply::mixture(reply);
    FUZZ_CHECK(mixture.size() <= reply.count(',') / 2 + 1);
    for (const MixtureMatchEntry &entry : mixture)
        FUZZ_CHECK(!entry.first.isEmpty() && !entry.first.contains(','));
    const QVector<int> ids = AnalysisReply::classificationIds(reply);
    FUZZ_CHECK(ids.size() <= reply.count(',') + 1);
    for (int id : ids)
        FUZZ_CHECK(id >= 0);
    return 0;
}
