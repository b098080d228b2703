// The list file of the quantification import on any content: only names of
// existing files, none of them empty.
#include "FuzzSupport.h"
#include "quantitative/pca/QuantificationImport.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool opened = false;
    const QStringList paths =
        QuantificationImport::readPathList(QString::fromStdString(fuzzFile("list.csv", data, size)), &opened);
    FUZZ_CHECK(opened);
    for (const QString &path : paths)
        FUZZ_CHECK(!path.isEmpty() && QFileInfo::exists(path));
    return 0;
}
