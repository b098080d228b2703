#pragma once

#include "ui/remote/RemoteSettingWidget.h"

// What a test reaches inside the panel that the program reaches only through its own controls:
// the controls themselves.
struct RemoteSettingWidgetProbe
{
    template <typename Panel>
    static auto &serverAddressEdit(Panel &p) { return p.serverAddressEdit; }
    template <typename Panel>
    static auto &serverPortEdit(Panel &p) { return p.serverPortEdit; }
    template <typename Panel>
    static auto &connectButton(Panel &p) { return p.connectButton; }
    template <typename Panel>
    static auto &disconnectButton(Panel &p) { return p.disconnectButton; }
    template <typename Panel>
    static auto &localAddressLabel(Panel &p) { return p.localAddressLabel; }
    template <typename Panel>
    static auto &listenPortEdit(Panel &p) { return p.listenPortEdit; }
    template <typename Panel>
    static auto &listenButton(Panel &p) { return p.listenButton; }
};
