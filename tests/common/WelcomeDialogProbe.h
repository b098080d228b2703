#pragma once

#include "ui/app/WelcomeDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct WelcomeDialogProbe
{
    template <typename Panel>
    static auto &normalRadio(Panel &p) { return p.normalRadio; }
    template <typename Panel>
    static auto &ramanRadio(Panel &p) { return p.ramanRadio; }
    template <typename Panel>
    static auto &transRadio(Panel &p) { return p.transRadio; }
    template <typename Panel>
    static auto &reflexRadio(Panel &p) { return p.reflexRadio; }
    template <typename Panel>
    static auto &radiaRadio(Panel &p) { return p.radiaRadio; }
    template <typename Panel>
    static auto &laserGaugeRadio(Panel &p) { return p.laserGaugeRadio; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &titleLabel(Panel &p) { return p.titleLabel; }
    template <typename Panel>
    static auto &noticeCheck(Panel &p) { return p.noticeCheck; }
};
