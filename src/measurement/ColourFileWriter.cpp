/*
 * Chooses the file a colour result belongs in and writes it there. The place carries a path and a
 * mode, and the writer takes that mode to either append a row or replace a whole file. An empty
 * path means there is nothing to save, which is to be checked before writing.
 */
#include "measurement/ColourFileWriter.h"
#include "app/FileUtilities.h"

#include "app/AppendFile.h"
#include "measurement/FollowUpFileText.h"
#include "app/ReplacementFile.h"
#include "app/WorkbenchCodes.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>


namespace ColourFileWriter {

ColourFilePlace place(const ColourFileState &state)
{
    ColourFilePlace place;
    // Periodic collection is settled entirely in this branch: even with no period file it does not
    // fall through to automatic saving.
    if (state.collectState == COLLECT_PERIODIC) {
        if (state.periodPath.isEmpty())
            return place;
        if (state.periodSingleFile != 0) {
            place.path = withoutCsv(state.periodPath) + "-color.csv";
            place.mode = state.periodSingleFile;
        } else {
            // The extension is added outside the format because its "s" would be read as seconds.
            // A start on the 7th at 09:05:03 gives "-07-09-05-03-color".
            place.path = withoutCsv(state.periodPath) + state.periodStart.toString("-dd-hh-mm-ss-color") + ".csv";
        }
        return place;
    }
    if (!state.autoSaving || !state.fastSaveBase)
        return place;
    const QString base = state.fastSaveBase();
    if (base.isEmpty())
        return place;
    if (state.fastSaveSingleFile) {
        place.path = withoutCsv(base) + "_color.csv";
        place.mode = 1;
    } else {
        // The counter already points at the next spectrum file, so 8 names "_color_7.csv" after
        // the file just written.
        place.path = withoutCsv(base) + "_color_" + QString::number(state.fastSaveCounter - 1) + ".csv";
    }
    return place;
}

bool write(int mode, const QString &path, const QVariantMap &results, const ColourRowContext &row)
{
    bool written = false;
    if (mode == 1) {
        // Existence is tested before the append creates the file; header and first row then go out
        // in one call.
        QString text = QFileInfo::exists(path) ? QString()
                                               : FollowUpFileText::colourHeader(results, row.periodic, row.withTemperature);
        text += FollowUpFileText::colourRow(results, row.withTemperature, row.temperature,
                                        row.periodic ? row.counter : QString());
        written = AppendFile::appendWhole(path, text.toUtf8());
    } else {
        const QByteArray text = FollowUpFileText::colourPerResult(results, row.withTemperature, row.temperature).toUtf8();
        // The length is that of the UTF-8 bytes, not of the characters.
        written = ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), text.constData(),
                                              size_t(text.size()));
    }
    if (!written)
        qWarning() << "保存颜色文件失败:" << path;
    return written;
}

} // namespace ColourFileWriter
