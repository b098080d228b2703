/*
 * Supplies the behaviour a host window gets when it leaves an optional hook alone: queries answer
 * with a neutral value, the colour hook does nothing, the clip is read from the shared
 * configuration, and the two library commands only show a notice.
 */
#include "RecordPageHost.h"

RecordPageHost::~RecordPageHost() = default;

#include "PeakMarkingControls.h"

PeakMarkingControls::~PeakMarkingControls() = default;

#include "ConfigManager.h"

bool RecordPageHost::exportClip(double *start, double *end) const
{
    return ConfigManager::getInstance()->getXAxisClip(start, end);
}

#include "Prompter.h"

#include <QCoreApplication>

void RecordPageHost::setGraphColor(const QUuid &, const QColor &)
{
}

bool RecordPageHost::absorbanceDisplayed() const
{
    return false;
}

QVector<double> *RecordPageHost::ambientBackground()
{
    return nullptr;
}

void RecordPageHost::addToDatabase()
{
    // The translated title also fills %1 of the message, so both texts name the same command.
    const QString title = QCoreApplication::translate("RecordPageHost", "加入数据库");
    Prompter::instance()->information(
        nullptr, title, QCoreApplication::translate("RecordPageHost", "%1：本版本暂不可用").arg(title));
}

void RecordPageHost::librarySearch()
{
    const QString title = QCoreApplication::translate("RecordPageHost", "检测识别");
    Prompter::instance()->information(
        nullptr, title, QCoreApplication::translate("RecordPageHost", "%1：本版本暂不可用").arg(title));
}
