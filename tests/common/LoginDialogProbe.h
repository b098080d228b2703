#pragma once

#include "ui/library/LoginDialog.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct LoginDialogProbe
{
    template <typename Panel>
    static auto &userEdit(Panel &p) { return p.userEdit; }
    template <typename Panel>
    static auto &passwordEdit(Panel &p) { return p.passwordEdit; }
    template <typename Panel>
    static auto &serverEdit(Panel &p) { return p.serverEdit; }
    template <typename Panel>
    static auto &loginButton(Panel &p) { return p.loginButton; }
};
