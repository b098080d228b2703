/*
 * Exposes the input fields and the send button of a remote connection form as references to the
 * panel's own members, so a test can fill the form and read it back. The references are valid only
 * as long as the panel lives.
 */
#pragma once

#include "ui/remote/HttpConnectSetting.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct HttpConnectSettingProbe
{
    template <typename Panel>
    static auto &operatorEdit(Panel &p) { return p.operatorEdit; }
    template <typename Panel>
    static auto &taskIdEdit(Panel &p) { return p.taskIdEdit; }
    template <typename Panel>
    static auto &sampleTypeEdit(Panel &p) { return p.sampleTypeEdit; }
    template <typename Panel>
    static auto &sampleNoEdit(Panel &p) { return p.sampleNoEdit; }
    template <typename Panel>
    static auto &startTimeEdit(Panel &p) { return p.startTimeEdit; }
    template <typename Panel>
    static auto &timesEdit(Panel &p) { return p.timesEdit; }
    template <typename Panel>
    static auto &addressEdit(Panel &p) { return p.addressEdit; }
    template <typename Panel>
    static auto &equipmentEdit(Panel &p) { return p.equipmentEdit; }
    template <typename Panel>
    static auto &elementEdit(Panel &p) { return p.elementEdit; }
    template <typename Panel>
    static auto &resultEdit(Panel &p) { return p.resultEdit; }
    template <typename Panel>
    static auto &unitEdit(Panel &p) { return p.unitEdit; }
    template <typename Panel>
    static auto &endTimeEdit(Panel &p) { return p.endTimeEdit; }
    // Fetching the button does not press it; the test has to click it itself, after filling the
    // fields it wants sent.
    template <typename Panel>
    static auto &sendButton(Panel &p) { return p.sendButton; }
};
