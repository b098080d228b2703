#include "DevicePanel.h"

#include "CallTrace.h"
#include "CollectThread.h"
#include "ConfigManager.h"
#include "LightSource.h"
#include "NoWheelComboBox.h"
#include "Prompter.h"
#include "DataSyncManager.h"
#include "SpectrometerManager.h"
#include "Toast.h"
#include "WorkbenchCodes.h"

#include <QVBoxLayout>

DevicePanel::DevicePanel(QWidget *parent)
    : QWidget(parent), laserDrivers(CollectThread::programLaserDrivers())
{
    auto *layout = new QVBoxLayout(this);
    deviceCombo = new NoWheelComboBox(this);
    layout->addWidget(deviceCombo);
    layout->addStretch();

    ConfigManager *store = ConfigManager::getInstance();
    whiteboardSaveEnabled = store->getWhiteboardSaveLocal() && store->getSpecParallelMode() == SyncIndependent;
}

void DevicePanel::stopCollect()
{
    CallTrace::record("DevicePanel::stopCollect()");
    if (collectThread)
        collectThread->setTask(CollectThread::TaskScan);
}

bool DevicePanel::waitForCollectStop(int timeoutMs)
{
    CallTrace::record(QString("DevicePanel::waitForCollectStop(%1)").arg(timeoutMs));
    if (!collectThread)
        return true;
    return collectThread->wait(ulong(qMax(0, timeoutMs)));
}

void DevicePanel::setLaserOff(bool off)
{
    CallTrace::record(QString("DevicePanel::setLaserOff(%1)").arg(off ? "true" : "false"));
    if (!off || (collectThread && collectThread->isRunning()))
        return;
    LightSourceContext context;
    context.drivers = laserDrivers;
    NoWheelComboBox *selector = deviceCombo;
    context.deviceKey = [selector] { return selector->currentText(); };
    // This panel opens no serial spectrometer and shows no xenon-flash box.
    context.serialSpectrometerConnected = [] { return false; };
    context.xenonFlashBoxChecked = [] { return false; };
    createLightSource(ConfigManager::getInstance()->getLaser(), context)->close();
}

void DevicePanel::changeRunningMode(int mode)
{
    CallTrace::record(QString("DevicePanel::changeRunningMode(%1)").arg(mode));
}

void DevicePanel::saveReferenceSpectrum(int code, QVector<double> spectrum)
{
    ConfigManager *store = ConfigManager::getInstance();
    ReferenceSaveContext context;
    context.whiteboardFolder = [store] { return store->getAdjustFilesDir(); };
    context.integrationTimeUs = getIntegrationTimeUs();
    context.deviceCount = gatheredDeviceCount;
    context.specParallelMode = store->getSpecParallelMode();
    for (int i = 0; i < deviceCombo->count(); ++i)
        context.deviceKeys << deviceCombo->itemText(i);
    context.currentDeviceKey = deviceCombo->currentText();
    context.storedIntegrationUs = [store](const QString &key) { return store->getUsIntegration(key); };
    context.writeDeviceKey = [store](const QString &key, quint64 value) {
        store->setDeviceValue(key, QVariant::fromValue(value), QString());
    };
    context.refreshDeviceRanges = [this] {
        if (const std::shared_ptr<DataSyncManager> sync = SpectrometerManager::getInstance()->getDataSyncManager())
            gatheredDeviceRanges = sync->getDeviceRanges();
    };
    const ReferenceSaveResult result = saveReference(code, spectrum, context);
    if (!result.failedFile.isEmpty()) {
        Toast::showTip(tr("参考光谱文件保存失败：%1").arg(result.failedFile), 3000, nullptr);
        Q_EMIT referenceFileNotSaved(result.failedFile);
    }
    // The stored mode, not the sub-code's base: "保存明光谱" in modes without a white slot gives
    // the transmission code, which must not switch the processing to transmission.
    if (result.stored && setWindowRunningMode)
        setWindowRunningMode(store->getRunningMode());
}

void DevicePanel::loadReferenceFiles()
{
    ConfigManager *store = ConfigManager::getInstance();
    loadWhiteboardFiles(store->getDeviceDir(store->getCurrentDevice()), store->getSpecParallelMode());
}

void DevicePanel::setWhiteboardSaveLocal(bool on)
{
    setWhiteboardSave(on, ConfigManager::getInstance()->getSpecParallelMode());
}

void DevicePanel::importCalibration()
{
    if (!importRadiometricCalibration("calibrate.txt")) {
        Prompter::instance()->information(this, tr("错误"), tr("导入失败 原因：未生成校准文件"), QMessageBox::Ok);
        return;
    }
    blackbodyCalibration = false;
    Prompter::instance()->information(this, tr("成功"), tr("导入成功"), QMessageBox::Ok);
    gatheringDevicesCaptured = false;
}
