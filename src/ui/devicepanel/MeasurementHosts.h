#pragma once

#include "ui/devicepanel/MeasurementCalibrationHost.h"
#include "ui/devicepanel/MeasurementRecordHost.h"
#include "ui/devicepanel/MeasurementScanHost.h"
#include "ui/devicepanel/MeasurementSequenceHost.h"
#include "ui/devicepanel/MeasurementViewHost.h"

// What the measurement processing of the device panel needs of the window and its pages, one
// interface per neighbour. None is owned; each starts as its absent host ("page not present":
// nothing stored, nothing drawn, no follow-up), so a test installs only the ones it drives.
struct MeasurementHosts
{
    MeasurementRecordHost *records = MeasurementRecordHost::none();
    MeasurementViewHost *view = MeasurementViewHost::none();
    MeasurementSequenceHost *sequences = MeasurementSequenceHost::none();
    MeasurementScanHost *scan = MeasurementScanHost::none();
    MeasurementCalibrationHost *calibration = MeasurementCalibrationHost::none();

    // Every neighbour answered by one object.
    template <typename All>
    static MeasurementHosts of(All &all)
    {
        MeasurementHosts hosts;
        hosts.records = &all;
        hosts.view = &all;
        hosts.sequences = &all;
        hosts.scan = &all;
        hosts.calibration = &all;
        return hosts;
    }
};
