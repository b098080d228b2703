/*
 * Exposes the fields and buttons of a semi-quantitative analysis panel, so a test can set up a
 * run, start it and use the judge button. The accessors keep nothing between calls and return the
 * panel's own members, so what a test sets through them is what the panel itself reads.
 */
#pragma once

#include "ui/quantitative/WidgetSemiQuantitative.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct WidgetSemiQuantitativeProbe
{
    template <typename Panel>
    static auto &substanceNameEdit(Panel &p) { return p.substanceNameEdit; }
    template <typename Panel>
    static auto &modelConcentrationEdit(Panel &p) { return p.modelConcentrationEdit; }
    // The marker, model folder, test and save folder fields each have a button accessor beside
    // them, so a test can either set the field directly or go through the button.
    template <typename Panel>
    static auto &markerEdit(Panel &p) { return p.markerEdit; }
    template <typename Panel>
    static auto &markerButton(Panel &p) { return p.markerButton; }
    template <typename Panel>
    static auto &modelFolderEdit(Panel &p) { return p.modelFolderEdit; }
    template <typename Panel>
    static auto &modelFolderButton(Panel &p) { return p.modelFolderButton; }
    template <typename Panel>
    static auto &testEdit(Panel &p) { return p.testEdit; }
    template <typename Panel>
    static auto &testButton(Panel &p) { return p.testButton; }
    template <typename Panel>
    static auto &saveFolderEdit(Panel &p) { return p.saveFolderEdit; }
    template <typename Panel>
    static auto &saveFolderButton(Panel &p) { return p.saveFolderButton; }
    template <typename Panel>
    static auto &toleranceEdit(Panel &p) { return p.toleranceEdit; }
    template <typename Panel>
    static auto &snrEdit(Panel &p) { return p.snrEdit; }
    template <typename Panel>
    static auto &startButton(Panel &p) { return p.startButton; }
    template <typename Panel>
    static auto &judgeButton(Panel &p) { return p.judgeButton; }
};
