// The processing of a finished spectrum in Raman mode: the Raman quantity and its axes, the
// operator's automatic chain with the baseline, the newest record handed to the record store and
// drawn, and the follow-up of the acquisition, a pending X-axis calibration included.

#include "ui/devicepanel/DevicePanel.h"
#include "measurement/MeasurementStack.h"

#include "measurement/FrameConductor.h"
#include "measurement/MeasurementHub.h"
#include "ui/widgets/NoWheelComboBox.h"

#include "app/AppPaths.h"
#include "app/CalibrationFolders.h"
#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "fileformats/NumberColumnCache.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "measurement/MeasurementPipeline.h"
#include "app/WorkbenchState.h"
#include "ui/plots/SpectrumPlotter.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <algorithm>

// ---- the Raman spectrometer ------------------------------------------------------------------

QVector<RamanDeviceRange> DevicePanel::listedRamanRanges() const
{
    const SessionSpectrometers &devices = deviceSession->spectrometers();
    QVector<RamanDeviceRange> ranges;
    for (int i = 0; i < spectrometerUi.deviceCombo->count(); ++i) {
        RamanDeviceRange r;
        r.key = spectrometerUi.deviceCombo->itemText(i);
        QVector<double> wavelengths;
        if (devices.wavelengths(r.key, wavelengths) == 0 && wavelengths.size() > 1) {
            const auto span = std::minmax_element(wavelengths.constBegin(), wavelengths.constEnd());
            r.firstNm = *span.first;
            r.lastNm = *span.second;
        }
        r.excitationNm = devices.laserWavelength(r.key);
        ranges.append(r);
    }
    return ranges;
}

void DevicePanel::chooseRamanSpectrometer()
{
    const RamanDeviceChoice choice = chooseRamanDevice(listedRamanRanges(), spectrometerUi.deviceCombo->currentIndex());
    if (choice.index >= 0 && choice.index != spectrometerUi.deviceCombo->currentIndex())
        scanState.ramanDeviceIndex = choice.index;
    // A list rebuilt in Raman mode (entering it may rescan for its laser) selects its first entry:
    // the Raman spectrometer is taken again, as on entering the mode.
    if (workbench.chosenRunningMode() == RUNNING_MODE_RAMAN)
        selectSpectrometerOfMode(RUNNING_MODE_RAMAN);
}

void DevicePanel::selectSpectrometerOfMode(int mode)
{
    const QString notice = mode == RUNNING_MODE_RAMAN ? enterRamanMode() : QString();
    const int before = spectrometerUi.deviceCombo->currentIndex();
    selectModeSpectrometer();
    followRamanSpectrometer(mode, before);
    if (!notice.isEmpty())
        hosts.chrome->showTip(notice, 5000);
}

QString DevicePanel::enterRamanMode()
{
    ramanViewPending = true;
    const int selected = spectrometerUi.deviceCombo->currentIndex();
    const RamanDeviceChoice choice = chooseRamanDevice(listedRamanRanges(), selected);
    // The remembered spectrometer is the one chosen: told as it is selected. A spectrometer the
    // operator chose for Raman before is not second-guessed.
    const int remembered = scanState.ramanDeviceIndex;
    if (remembered >= 0 && remembered < spectrometerUi.deviceCombo->count() && remembered != selected)
        return remembered == choice.index ? choice.notice : QString();
    return choice.impossible ? choice.notice : QString();
}

void DevicePanel::followRamanSpectrometer(int mode, int selectedBefore)
{
    QComboBox *combo = spectrometerUi.deviceCombo;
    const int now = combo->currentIndex();
    if (mode == RUNNING_MODE_RAMAN) {
        if (now != selectedBefore && now == scanState.ramanDeviceIndex) {
            spectrometerBeforeRaman = selectedBefore;
            spectrometerOfRaman = now;
        }
        return;
    }
    // Leaving Raman mode: the operator's spectrometer comes back, unless the operator chose
    // another meanwhile or this mode has one of its own.
    const int before = spectrometerBeforeRaman;
    const int raman = spectrometerOfRaman;
    spectrometerBeforeRaman = spectrometerOfRaman = -1;
    if (before >= 0 && before < combo->count() && now == raman && now == selectedBefore)
        combo->setCurrentIndex(before);
}
