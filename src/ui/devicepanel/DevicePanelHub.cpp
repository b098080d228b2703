// The device panel's side of the finished-spectrum path: the operator's choices handed to the
// measurement stack as values (by the collect part) and the Raman gate's check, whose notices and
// recollection the frame view tells. The frames themselves go from the session (or a remote
// instance) to the stack, not through here.

#include "ui/devicepanel/DevicePanel.h"

#include "acquisition/CollectThread.h"
#include "measurement/FrameConductor.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementStack.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/devicepanel/PanelFrameView.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

QDateTime DevicePanel::periodStart() const
{
    return stack->conductor().run().periodStartTime;
}

void DevicePanel::setChainSettings(const ProcessingChainSettings &settings)
{
    stack->pipeline().settings().setChain(settings);
}

bool DevicePanel::checkSignalQuality(QVector<double> &spectrum, QVector<double> &dark)
{
    if (!spectrometerUi.autoIntegrationCheck->isChecked())
        return true;
    MeasurementPipeline &pipeline = stack->pipeline();
    pipeline.clearNotices();
    const bool proceed = pipeline.checkSignalQuality(spectrum, dark, getIntegrationTimeUs());
    stack->hub().publishQualityGrade();
    const MeasurementResult &result = pipeline.lastResult();
    showResultNotices(*this, result, QVector<double>());
    if (!proceed)
        recollectOnPanel(*this, result);
    return proceed;
}

double DevicePanel::qualityGrade() const
{
    return stack->hub().qualityGrade();
}
