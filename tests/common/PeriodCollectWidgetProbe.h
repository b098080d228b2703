/*
 * Gives tests references to the controls of a collecting panel that has a period part and a batch
 * part, along with the fields that show saved frames and times. The accessors are static, keep no
 * state and do no work on the panel, so reading through them does not change it. The references
 * stay valid only while the panel exists.
 */
#pragma once

#include "ui/acquisition/PeriodCollectWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct PeriodCollectWidgetProbe
{
    template <typename Panel>
    static auto &periodGroup(Panel &p) { return p.periodGroup; }
    template <typename Panel>
    static auto &intervalEdit(Panel &p) { return p.intervalEdit; }
    template <typename Panel>
    static auto &countEdit(Panel &p) { return p.countEdit; }
    template <typename Panel>
    static auto &saveModeCombo(Panel &p) { return p.saveModeCombo; }
    template <typename Panel>
    static auto &skipSpin(Panel &p) { return p.skipSpin; }
    template <typename Panel>
    static auto &periodButton(Panel &p) { return p.periodButton; }
    template <typename Panel>
    static auto &batchGroup(Panel &p) { return p.batchGroup; }
    template <typename Panel>
    static auto &totalFramesEdit(Panel &p) { return p.totalFramesEdit; }
    template <typename Panel>
    static auto &efficiencyUpdateBox(Panel &p) { return p.efficiencyUpdateBox; }
    template <typename Panel>
    static auto &batchButton(Panel &p) { return p.batchButton; }
    // From here on the accessors carry neither a period nor a batch prefix, so a test of either
    // part may need them.
    template <typename Panel>
    static auto &savedFramesEdit(Panel &p) { return p.savedFramesEdit; }
    template <typename Panel>
    static auto &startTimeEdit(Panel &p) { return p.startTimeEdit; }
    template <typename Panel>
    static auto &lastSaveEdit(Panel &p) { return p.lastSaveEdit; }
    template <typename Panel>
    static auto &elapsedLabel(Panel &p) { return p.elapsedLabel; }
};
