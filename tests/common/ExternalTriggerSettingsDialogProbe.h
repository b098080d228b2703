/*
 * Gives a test direct references to the dialog's time fields, an in set and an out set of four
 * units each, and to its two buttons. Nothing is converted or combined: a time spread over several
 * units has to be written field by field. No controls are created here, so the dialog must have
 * made them already.
 */
#pragma once

#include "ui/acquisition/ExternalTriggerSettingsDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct ExternalTriggerSettingsDialogProbe
{
    template <typename Panel>
    static auto &inSeconds(Panel &p) { return p.inSeconds; }
    template <typename Panel>
    static auto &inMilliseconds(Panel &p) { return p.inMilliseconds; }
    template <typename Panel>
    static auto &inMicroseconds(Panel &p) { return p.inMicroseconds; }
    template <typename Panel>
    static auto &inTensOfNanoseconds(Panel &p) { return p.inTensOfNanoseconds; }
    template <typename Panel>
    static auto &outSeconds(Panel &p) { return p.outSeconds; }
    template <typename Panel>
    static auto &outMilliseconds(Panel &p) { return p.outMilliseconds; }
    template <typename Panel>
    static auto &outMicroseconds(Panel &p) { return p.outMicroseconds; }
    template <typename Panel>
    static auto &outTensOfNanoseconds(Panel &p) { return p.outTensOfNanoseconds; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
};
