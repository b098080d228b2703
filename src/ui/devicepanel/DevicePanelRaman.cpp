// The spectrometers the running modes measure with: the Raman spectrometer chosen by range and
// excitation, the rows remembered for the Raman and reflection modes, and the operator's
// spectrometer given back on leaving Raman mode.

#include "ui/devicepanel/DevicePanelRaman.h"

#include "ui/devicepanel/DevicePanelHosts.h"
#include "measurement/DeviceSession.h"
#include "measurement/SessionSpectrometers.h"
#include "app/WorkbenchCodes.h"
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

QVector<RamanDeviceRange> DevicePanelRaman::listedRamanRanges() const
{
    const SessionSpectrometers &devices = panel.session->spectrometers();
    QVector<RamanDeviceRange> ranges;
    for (int i = 0; i < panel.spectrometers->count(); ++i) {
        RamanDeviceRange r;
        r.key = panel.spectrometers->itemText(i);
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

void DevicePanelRaman::chooseRamanSpectrometer()
{
    const RamanDeviceChoice choice = chooseRamanDevice(listedRamanRanges(), panel.spectrometers->currentIndex());
    if (choice.index >= 0 && choice.index != panel.spectrometers->currentIndex())
        ramanDeviceIndex = choice.index;
    // A list rebuilt in Raman mode (entering it may rescan for its laser) selects its first entry:
    // the Raman spectrometer is taken again, as on entering the mode.
    if (panel.workbench.chosenRunningMode() == RUNNING_MODE_RAMAN)
        selectSpectrometerOfMode(RUNNING_MODE_RAMAN);
}

void DevicePanelRaman::selectSpectrometerOfMode(int mode)
{
    const QString notice = mode == RUNNING_MODE_RAMAN ? enterRamanMode() : QString();
    const int before = panel.spectrometers->currentIndex();
    selectModeSpectrometer();
    followRamanSpectrometer(mode, before);
    if (!notice.isEmpty())
        panel.chrome->showTip(notice, 5000);
}

bool DevicePanelRaman::takeStokesViewPending()
{
    const bool pending = stokesViewPending;
    stokesViewPending = false;
    return pending;
}

QString DevicePanelRaman::enterRamanMode()
{
    stokesViewPending = true;
    const int selected = panel.spectrometers->currentIndex();
    const RamanDeviceChoice choice = chooseRamanDevice(listedRamanRanges(), selected);
    // The remembered spectrometer is the one chosen: told as it is selected. A spectrometer the
    // operator chose for Raman before is not second-guessed.
    const int remembered = ramanDeviceIndex;
    if (remembered >= 0 && remembered < panel.spectrometers->count() && remembered != selected)
        return remembered == choice.index ? choice.notice : QString();
    return choice.impossible ? choice.notice : QString();
}

void DevicePanelRaman::followRamanSpectrometer(int mode, int selectedBefore)
{
    QComboBox *combo = panel.spectrometers;
    const int now = combo->currentIndex();
    if (mode == RUNNING_MODE_RAMAN) {
        if (now != selectedBefore && now == ramanDeviceIndex) {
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

void DevicePanelRaman::setModeSpectrometerRows(int ramanRow, int reflectionRow)
{
    ramanDeviceIndex = ramanRow;
    reflexDeviceIndex = reflectionRow;
}

int DevicePanelRaman::selectModeSpectrometer()
{
    const int mode = panel.workbench.runningMode();
    const int index = mode == RUNNING_MODE_RAMAN ? ramanDeviceIndex
                      : mode == RUNNING_MODE_REFLECTION ? reflexDeviceIndex
                                                        : -1;
    if (index < 0 || index >= panel.spectrometers->count())
        return -1;
    panel.spectrometers->setCurrentIndex(index);
    return 0;
}
