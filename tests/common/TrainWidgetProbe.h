/*
 * Lets a test fill in a training panel's fields, press its start button and read its display
 * without going through the widget tree. The accessors are independent of each other and need no
 * call order. Each returns a reference into the panel, which must outlive every use of it.
 */
#pragma once

#include "ui/identification/TrainWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct TrainWidgetProbe
{
    template <typename Panel>
    static auto &startButton(Panel &p) { return p.startButton; }
    template <typename Panel>
    static auto &learningRateEdit(Panel &p) { return p.learningRateEdit; }
    template <typename Panel>
    static auto &minLearningRateEdit(Panel &p) { return p.minLearningRateEdit; }
    template <typename Panel>
    static auto &reportIntervalEdit(Panel &p) { return p.reportIntervalEdit; }
    template <typename Panel>
    static auto &materialTypeBox(Panel &p) { return p.materialTypeBox; }
    template <typename Panel>
    static auto &decayEdit(Panel &p) { return p.decayEdit; }
    template <typename Panel>
    static auto &batchSizeEdit(Panel &p) { return p.batchSizeEdit; }
    template <typename Panel>
    static auto &epochsEdit(Panel &p) { return p.epochsEdit; }
    template <typename Panel>
    static auto &display(Panel &p) { return p.display; }
};
