/*
 * Exposes the inputs, buttons, result table, plots, splitters and progress displays of a
 * calibration panel to tests. A test can set the inputs, press a button and then read the results
 * from the same panel object, as the accessors return references to its members and keep nothing
 * between calls. They neither start work nor wait for it, so any waiting is up to the test.
 */
#pragma once

#include "ui/calibration/NonlinearCalibrationDataManager.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct NonlinearCalibrationDataManagerProbe
{
    // Panel is deduced from the argument: a const panel gives a const reference, through which the
    // member itself cannot be reassigned.
    template <typename Panel>
    static auto &splitSpin(Panel &p) { return p.splitSpin; }
    template <typename Panel>
    static auto &startSpin(Panel &p) { return p.startSpin; }
    template <typename Panel>
    static auto &endSpin(Panel &p) { return p.endSpin; }
    template <typename Panel>
    static auto &stepSpin(Panel &p) { return p.stepSpin; }
    template <typename Panel>
    static auto &averageSpin(Panel &p) { return p.averageSpin; }
    template <typename Panel>
    static auto &deuteriumButton(Panel &p) { return p.deuteriumButton; }
    template <typename Panel>
    static auto &tungstenButton(Panel &p) { return p.tungstenButton; }
    template <typename Panel>
    static auto &calibrateButton(Panel &p) { return p.calibrateButton; }
    template <typename Panel>
    static auto &saveButton(Panel &p) { return p.saveButton; }
    template <typename Panel>
    static auto &verifyButton(Panel &p) { return p.verifyButton; }
    template <typename Panel>
    static auto &clearButton(Panel &p) { return p.clearButton; }
    template <typename Panel>
    static auto &querySpin(Panel &p) { return p.querySpin; }
    template <typename Panel>
    static auto &queryButton(Panel &p) { return p.queryButton; }
    template <typename Panel>
    static auto &coefficientTable(Panel &p) { return p.coefficientTable; }
    template <typename Panel>
    static auto &verificationPlot(Panel &p) { return p.verificationPlot; }
    template <typename Panel>
    static auto &linearityPlot(Panel &p) { return p.linearityPlot; }
    template <typename Panel>
    static auto &responsePlot(Panel &p) { return p.responsePlot; }
    // The two splitters are reachable so that a test can look at the layout itself, apart from the
    // plots and table.
    template <typename Panel>
    static auto &mainSplitter(Panel &p) { return p.mainSplitter; }
    template <typename Panel>
    static auto &lowerSplitter(Panel &p) { return p.lowerSplitter; }
    template <typename Panel>
    static auto &spinner(Panel &p) { return p.spinner; }
    // Returns the member as it stands at the moment of the call; a test following progress has to
    // read its value again each time.
    template <typename Panel>
    static auto &fitProgress(Panel &p) { return p.fitProgress; }
    template <typename Panel>
    static auto &fitSummary(Panel &p) { return p.fitSummary; }
};
