/*
 * Supplies the peak-area variant of the quantification dialog with its wording: a static table of
 * source strings marked for translation, which the constructor hands to the base class together
 * with the translation context and the group text.
 */
#include "ui/quantitative/AreaDialog.h"

#include <QtGlobal>

#include <iterator>

namespace {
// In the order of QuantificationDialog::Text.
const char *const areaTexts[] = {
    QT_TRANSLATE_NOOP("AreaDialog", "PLS定量分析"),
    QT_TRANSLATE_NOOP("AreaDialog", "峰位定量分析"),
    QT_TRANSLATE_NOOP("AreaDialog", "面积定量分析"),
    QT_TRANSLATE_NOOP("AreaDialog", "加载已知浓度配置文件"),
    QT_TRANSLATE_NOOP("AreaDialog", "加载配置文件"),
    QT_TRANSLATE_NOOP("AreaDialog", "定量"),
    QT_TRANSLATE_NOOP("AreaDialog", "文件"),
    QT_TRANSLATE_NOOP("AreaDialog", "状态"),
    QT_TRANSLATE_NOOP("AreaDialog", "分析定量数据"),
    QT_TRANSLATE_NOOP("AreaDialog", "清空数据"),
    QT_TRANSLATE_NOOP("AreaDialog", "取 消"),
    QT_TRANSLATE_NOOP("AreaDialog", "信息"),
    QT_TRANSLATE_NOOP("AreaDialog", "当前X轴处于波长模式，请确认导入文件中包含【波长】信息，确认继续导入吗？"),
    QT_TRANSLATE_NOOP("AreaDialog", "当前X轴处于像素模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？"),
};
// The base class gets a bare pointer without a length, so a missing or extra text stops the build
// here; the order of the texts is not checked.
static_assert(std::size(areaTexts) == QuantificationDialog::TextCount, "one text per QuantificationDialog::Text");
} // namespace

AreaDialog::AreaDialog(RecordStoreHost &records, FileReaderManager &reader, QWidget *parent)
    : QuantificationDialog("AreaDialog", areaTexts, AreaGroupText, records, reader, parent)
{
}
