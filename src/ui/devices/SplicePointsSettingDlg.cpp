/*
 * Builds the dialog from the synchronised set and the stored configuration, and writes the choices
 * back when apply is clicked. The constructor first has fillDeviceList collect the devices,
 * because the number, labels and ranges of the splice spin boxes come from that list. The apply
 * slot then walks the spin boxes by the same index, saves the points and passes them to the
 * connections in one vector, so the order of devices, spin boxes and stored numbers has to stay
 * the same.
 */
#include "ui/devices/SplicePointsSettingDlg.h"
#include "measurement/SessionSpectrometers.h"

#include "app/ConfigManager.h"
#include "ui/widgets/Toast.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SplicePointsSettingDlg::SplicePointsSettingDlg(SessionSpectrometers &spectrometers, QWidget *)
    : QDialog(nullptr),
      spectrometers(spectrometers)
{
    setWindowTitle(tr("光谱拼接点设置"));
    auto *layout = new QVBoxLayout(this);

    auto *deviceGroup = new QGroupBox(tr("光谱仪"), this);
    auto *deviceLayout = new QVBoxLayout(deviceGroup);
    // Has to run before the splice rows are built, since it fills devices, from which they take
    // their bands and serial numbers.
    fillDeviceList(deviceLayout, devices);
    layout->addWidget(deviceGroup);

    ConfigManager *store = ConfigManager::getInstance();
    if (devices.size() >= 2) {
        auto *spliceGroup = new QGroupBox(tr("拼接点选择"), this);
        auto *spliceLayout = new QVBoxLayout(spliceGroup);
        // Join n lies between devices[n - 1] and devices[n], so three devices give joins 1 and 2.
        // The same n is the number the point is stored under.
        for (int n = 1; n < devices.size(); ++n) {
            auto *row = new QHBoxLayout;
            row->addWidget(new QLabel(QString("%1%2:").arg(tr("拼接点")).arg(n), spliceGroup));
            row->addWidget(new QLabel(devices[n - 1].serialNumber, spliceGroup));
            // The range runs from the start of the later band to the end of the earlier one: bands
            // of 200 to 450 nm and 400 to 700 nm give 400 to 450.
            auto *spin = new QDoubleSpinBox(spliceGroup);
            // Bands that do not overlap leave the lower bound as the only value.
            spin->setRange(devices[n].firstWavelength, devices[n - 1].lastWavelength);
            const double stored = store->getSplicePoint(n);
            // Without a positive stored point the box keeps the value setRange left, its initial 0
            // moved up to the lower bound. A stored point outside the range is clamped, so the box
            // may show another value than the configuration holds until apply.
            if (stored > 0)
                spin->setValue(stored);
            row->addWidget(spin);
            row->addWidget(new QLabel(devices[n].serialNumber, spliceGroup));
            spliceLayout->addLayout(row);
            spliceSpins.append(spin);
        }
        layout->addWidget(spliceGroup);
    } else {
        layout->addWidget(new QLabel(tr("光谱仪数量大于2才需要拼接。"), this));
    }

    correctionCheck = new QCheckBox(tr("拼接落差矫正(BETA)"), this);
    correctionCheck->setChecked(store->getBaseLineAlignment());
    layout->addWidget(correctionCheck);

    auto *buttons = new QHBoxLayout;
    applyButton = new QPushButton(tr("应用"), this);
    closeButton = new QPushButton(tr("关闭"), this);
    buttons->addWidget(applyButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // Taken after the last row is added, so that the hint covers the whole layout.
    setFixedSize(sizeHint());
    connect(applyButton, &QPushButton::clicked, this, &SplicePointsSettingDlg::onApplyBtnClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void SplicePointsSettingDlg::fillDeviceList(QVBoxLayout *layout, QVector<SpliceDeviceInfo> &list)
{
    // Leaves the list empty, which makes the constructor show the notice in place of the splice
    // rows.
    if (!spectrometers.connections().hasSynchronisedSet())
        return;
    for (const QString &key : spectrometers.connections().synchronisedKeys()) {
        // Serial spectrometers are never part of a splice; the list ends at the first one.
        if (key.toLower().startsWith("com"))
            break;
        spectrometers.pixelCount(key);
        QVector<double> axis;
        spectrometers.wavelengths(key, axis);
        SpliceDeviceInfo info;
        info.serialNumber = spectrometers.serialNumber(key);
        // A device whose axis cannot be read keeps its place (the splice indices follow
        // the set's order) with an empty band.
        if (!axis.isEmpty()) {
            info.firstWavelength = axis.first();
            info.lastWavelength = axis.last();
        }
        layout->addWidget(new QLabel(QString("%1 %2:[%3nm~%4nm]")
                                         .arg(key, tr("波长"))
                                         .arg(info.firstWavelength, 0, 'g', 6)
                                         .arg(info.lastWavelength, 0, 'g', 6),
                                     this));
        list.append(info);
    }
}

void SplicePointsSettingDlg::onApplyBtnClicked(bool)
{
    ConfigManager *store = ConfigManager::getInstance();
    QVector<double> splicePoints;
    for (int i = 0; i < spliceSpins.size(); ++i) {
        const double value = spliceSpins[i]->value();
        splicePoints.append(value);
        // Stored points count from 1: the first spin box is saved as point 1, matching the n read
        // in the constructor.
        store->setSplicePoint(i + 1, value);
    }
    const bool alignment = correctionCheck->isChecked();
    store->setBaseLineAlignment(alignment);
    emit baseLineAlignmentApplied(alignment);
    // Comes before splicePointsApplied so that directly connected receivers find the rebuilt set.
    // With fewer than two devices the vector is empty and the rebuild is still requested.
    spectrometers.connections().rebuildSynchronisedSet(splicePoints);
    Toast::showTip(tr("设置已保存"), 500, nullptr);
    emit splicePointsApplied();
}
