/*
 * Sends integration settings to the device first, then changes the values in force according to
 * its answer. Time and segmented settings are judged separately, and both write paths finish in
 * the same segmented step.
 */
#include "measurement/IntegrationTimeWrites.h"

#include "measurement/DeviceSessionHost.h"
#include "measurement/DeviceWrites.h"

#include <QCoreApplication>

DeviceAnswer IntegrationTimeWrites::setIntegrationTime(quint64 us, short segmentalMode, int sliceUs)
{
    const DeviceAnswer answer = device.setIntegrationTime(quint32(us), segmentalMode, sliceUs);
    // A refused time also leaves the segmented mode and slice untouched, because the return comes
    // before takeSegmented.
    if (answer.isRefused()) {
        host.reportRefusal(QCoreApplication::translate("DeviceSession", "光谱仪未接受积分时间%1us(错误码%2)。").arg(us).arg(answer.code));
        return answer;
    }
    integrationUs = us;
    host.storeIntegrationTime(us);
    takeSegmented(answer.segmented, answer.segmentedCode, segmentalMode, sliceUs);
    return answer;
}

DeviceAnswer IntegrationTimeWrites::setSegmentedIntegration(short segmentalMode, int sliceUs)
{
    const DeviceAnswer answer = device.setSegmentedIntegration(segmentalMode, sliceUs);
    takeSegmented(answer.kind, answer.code, segmentalMode, sliceUs);
    // A lone segmented write is answered in kind and code; copying them lets callers read the
    // segmented fields after either write.
    DeviceAnswer told = answer;
    told.segmented = answer.kind;
    told.segmentedCode = answer.code;
    return told;
}

void IntegrationTimeWrites::takeSegmented(DeviceAnswer::Kind kind, int code, short segmentalMode, int sliceUs)
{
    if (kind == DeviceAnswer::Refused) {
        host.reportRefusal(QCoreApplication::translate("DeviceSession", "光谱仪未接受累计积分模式%1、检测器曝光时间%2us(错误码%3)。")
                               .arg(segmentalMode)
                               .arg(sliceUs)
                               .arg(code));
        return;
    }
    segmental = segmentalMode;
    slice = sliceUs;
}
