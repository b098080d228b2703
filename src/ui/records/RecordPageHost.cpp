/*
 * Gives the host interfaces their out-of-line destructors and the answers that hold when a window
 * overrides nothing, and lets the page host answer the plotter's questions. Those questions go to
 * the record page, fetched anew through recordPanel() at every call, so a host whose page does not
 * exist yet answers false, an empty list or a null id. The plotter is made on first use with this
 * host and its store, and goes when it is released or the host ends.
 */
#include "ui/records/RecordPageHost.h"

#include "colour/ColourResultPanel.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/plots/SpectrumPlotter.h"

RecordPageHost::RecordPageHost() = default;

// Defined here, where SpectrumPlotter is a complete type, because the unique_ptr member has to
// delete it.
RecordPageHost::~RecordPageHost() = default;

RecordStoreHost::~RecordStoreHost() = default;

RecordModeHost::~RecordModeHost() = default;

RecordProcessingHost::~RecordProcessingHost() = default;

RecordExportHost::~RecordExportHost() = default;

RecordDeviceHost::~RecordDeviceHost() = default;

RecordWindowHost::~RecordWindowHost() = default;

// recordStore() is virtual, so the first call has to wait until the derived host is constructed. A
// call after releaseSpectrumPlotter() would build a new plotter.
SpectrumPlotter &RecordPageHost::spectrumPlotter()
{
    if (!plotter)
        plotter = std::make_unique<SpectrumPlotter>(recordStore(), this);
    return *plotter;
}

void RecordPageHost::releaseSpectrumPlotter()
{
    plotter.reset();
}

bool RecordPageHost::liveRawShown() const
{
    // recordPanel() is not const while the plotter asks through const methods, hence the cast.
    DataSourcePanel *panel = const_cast<RecordPageHost *>(this)->recordPanel();
    return panel && panel->isRawChecked();
}

bool RecordPageHost::liveDarkSubtractedShown() const
{
    DataSourcePanel *panel = const_cast<RecordPageHost *>(this)->recordPanel();
    return panel && panel->isDarkSubtractedChecked();
}

bool RecordPageHost::overlaysRecords() const
{
    DataSourcePanel *panel = const_cast<RecordPageHost *>(this)->recordPanel();
    return panel && panel->overlaysRecords();
}

QList<QUuid> RecordPageHost::checkedRecordIds() const
{
    DataSourcePanel *panel = const_cast<RecordPageHost *>(this)->recordPanel();
    return panel ? panel->getCheckedSpectrumIds() : QList<QUuid>();
}

// A current child names its record by id; a current top-level item is marked when it is drawn, or
// when it is the only one drawn.
QUuid RecordPageHost::peakMarkedRecord(const QList<QUuid> &ids) const
{
    DataSourcePanel *panel = const_cast<RecordPageHost *>(this)->recordPanel();
    if (!panel)
        return QUuid();
    // A child's id is returned without looking whether ids holds it.
    if (panel->currentItemIsChild())
        return panel->getCurrentId();
    // With A and B drawn and C current the answer is null; with A alone drawn it is A, although C
    // is current.
    if (panel->hasCurrentItem()) {
        const QUuid current = panel->getCurrentId();
        if (ids.contains(current))
            return current;
        if (ids.size() == 1)
            return ids.first();
    }
    return QUuid();
}

#include "app/ConfigManager.h"

bool RecordExportHost::exportClip(double *start, double *end) const
{
    return ConfigManager::getInstance()->getXAxisClip(start, end);
}

#include "ui/widgets/Prompter.h"

#include <QCoreApplication>

void RecordProcessingHost::correctSmoothLambda(const QString &)
{
}

RecordProcessingHost *RecordProcessingHost::none()
{
    struct Absent final : RecordProcessingHost
    {
        ProcessingSettings processingSettings() const override { return ProcessingSettings(); }
    };
    // One shared object, built at the first call; callers get a plain pointer to it and must not
    // delete it.
    static Absent absent;
    return &absent;
}

bool RecordWindowHost::absorbanceDisplayed() const
{
    return false;
}

QVector<double> *RecordDeviceHost::ambientBackground()
{
    return nullptr;
}

ColourResultPanel &RecordWindowHost::colourResultPanel()
{
    return ColourResultPanel::none();
}

void RecordWindowHost::addToDatabase()
{
    const QString title = QCoreApplication::translate("RecordPageHost", "加入数据库");
    Prompter::instance()->information(
        nullptr, title, QCoreApplication::translate("RecordPageHost", "%1：本版本暂不可用").arg(title));
}

bool RecordWindowHost::librarySearch()
{
    const QString title = QCoreApplication::translate("RecordPageHost", "检测识别");
    Prompter::instance()->information(
        nullptr, title, QCoreApplication::translate("RecordPageHost", "%1：本版本暂不可用").arg(title));
    return false;
}
