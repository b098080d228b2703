/*
 * Supplies the texts of the peak position variant of QuantificationDialog, which does the work;
 * the table is matched to the base class's Text values by position alone.
 */
#include "ui/quantitative/PeakDialog.h"

#include <QtGlobal>

#include <iterator>

namespace {
// In the order of QuantificationDialog::Text.
const char *const peakTexts[] = {
    QT_TRANSLATE_NOOP("PeakDialog", "PLS定量分析"),
    QT_TRANSLATE_NOOP("PeakDialog", "峰位定量分析"),
    QT_TRANSLATE_NOOP("PeakDialog", "面积定量分析"),
    QT_TRANSLATE_NOOP("PeakDialog", "加载已知浓度配置文件"),
    QT_TRANSLATE_NOOP("PeakDialog", "加载配置文件"),
    QT_TRANSLATE_NOOP("PeakDialog", "定量"),
    QT_TRANSLATE_NOOP("PeakDialog", "文件"),
    QT_TRANSLATE_NOOP("PeakDialog", "状态"),
    QT_TRANSLATE_NOOP("PeakDialog", "分析定量数据"),
    QT_TRANSLATE_NOOP("PeakDialog", "清空数据"),
    QT_TRANSLATE_NOOP("PeakDialog", "取 消"),
    QT_TRANSLATE_NOOP("PeakDialog", "信息"),
    QT_TRANSLATE_NOOP("PeakDialog", "当前X轴处于波长模式，请确认导入文件中包含【波长】信息，确认继续导入吗？"),
    QT_TRANSLATE_NOOP("PeakDialog", "当前X轴处于像素模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？"),
};
// Catches a text added or dropped on one side only; two swapped texts still pass.
static_assert(std::size(peakTexts) == QuantificationDialog::TextCount, "one text per QuantificationDialog::Text");
} // namespace

// The context name must equal the one in the table's QT_TRANSLATE_NOOP entries, or their
// translations are not found.
PeakDialog::PeakDialog(RecordStoreHost &records, FileReaderManager &reader, QWidget *parent)
    : QuantificationDialog("PeakDialog", peakTexts, PeakGroupText, records, reader, parent)
{
}
