/*
 * Gives a test each key of the on-screen keypad, its OK and cancel buttons and the field with the
 * value. A test presses keys through these references and reads the result from the same dialog
 * object.
 */
#pragma once

#include "ui/app/VirtualKeyboardDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct VirtualKeyboardDialogProbe
{
    // Each digit has its own accessor, chosen by name at compile time. Typing 12.5 takes key1,
    // key2, pointKey and key5; a loop over digits needs its own table of these.
    template <typename Panel>
    static auto &key0(Panel &p) { return p.key0; }
    template <typename Panel>
    static auto &key1(Panel &p) { return p.key1; }
    template <typename Panel>
    static auto &key2(Panel &p) { return p.key2; }
    template <typename Panel>
    static auto &key3(Panel &p) { return p.key3; }
    template <typename Panel>
    static auto &key4(Panel &p) { return p.key4; }
    template <typename Panel>
    static auto &key5(Panel &p) { return p.key5; }
    template <typename Panel>
    static auto &key6(Panel &p) { return p.key6; }
    template <typename Panel>
    static auto &key7(Panel &p) { return p.key7; }
    template <typename Panel>
    static auto &key8(Panel &p) { return p.key8; }
    template <typename Panel>
    static auto &key9(Panel &p) { return p.key9; }
    template <typename Panel>
    static auto &pointKey(Panel &p) { return p.pointKey; }
    template <typename Panel>
    static auto &delKey(Panel &p) { return p.delKey; }
    template <typename Panel>
    static auto &okButton(Panel &p) { return p.okButton; }
    template <typename Panel>
    static auto &cancelButton(Panel &p) { return p.cancelButton; }
    template <typename Panel>
    static auto &valueEdit(Panel &p) { return p.valueEdit; }
};
