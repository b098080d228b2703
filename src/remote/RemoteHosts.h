#pragma once

#include "remote/RemoteAcquisitionHost.h"
#include "remote/RemoteDevicePanelHost.h"
#include "remote/RemoteIdentificationHost.h"
#include "remote/RemoteRecordHost.h"
#include "remote/RemoteSettingsHost.h"
#include "remote/RemoteStageHost.h"
#include "remote/RemoteWindowHost.h"

// The neighbours the remote manager carries a controller's requests out on, one per part of the
// workbench that answers. None is owned; each starts as its absent host, so a test installs only
// the neighbours it drives.
struct RemoteHosts
{
    RemoteWindowHost *window = RemoteWindowHost::none();
    RemoteAcquisitionHost *acquisition = RemoteAcquisitionHost::none();
    RemoteDevicePanelHost *device = RemoteDevicePanelHost::none();
    RemoteSettingsHost *settings = RemoteSettingsHost::none();
    RemoteRecordHost *records = RemoteRecordHost::none();
    RemoteIdentificationHost *identification = RemoteIdentificationHost::none();
    RemoteStageHost *stage = RemoteStageHost::none();

    // Every neighbour answered by one object.
    template <typename All>
    static RemoteHosts of(All &all)
    {
        RemoteHosts hosts;
        hosts.window = &all;
        hosts.acquisition = &all;
        hosts.device = &all;
        hosts.settings = &all;
        hosts.records = &all;
        hosts.identification = &all;
        hosts.stage = &all;
        return hosts;
    }
};
