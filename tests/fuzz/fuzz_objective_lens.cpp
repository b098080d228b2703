// The objective lens table (ObjectiveLensData.csv) on any content: rows parsed
// from the text and, from the file, a table of at least one row whose text parses again.
#include "FuzzSupport.h"
#include "imaging/camera/ObjectiveLensTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QVector<ObjectiveLensRecord> rows = ObjectiveLensTable::parse(text);
    ObjectiveLensTable table(QString::fromStdString(fuzzFile("ObjectiveLensData.csv", data, size)));
    if (table.load()) {
        FUZZ_CHECK(!table.rows().isEmpty());
        ObjectiveLensTable::parse(table.text());
    }
    (void)rows;
    return 0;
}
