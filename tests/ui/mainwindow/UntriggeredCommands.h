#pragma once

// Menu commands the sweeps of the window's actions leave untriggered, each for its reason: they
// block, start work on a device or a thread that outlives one trigger, or end the program. Their
// own tests drive them.
struct UntriggeredCommand
{
    const char *name;
    const char *reason;
};

inline constexpr UntriggeredCommand UntriggeredCommands[] = {
    {"quitAct", "asks to close; a yes shuts the workbench down and ends the event loop"},
    {"singleCollectAct", "starts an acquisition on the device thread"},
    {"continueCollectAct", "starts the continuous acquisition loop"},
    {"darkCollectAct", "starts a dark acquisition on the device thread"},
    {"lightCollectAct", "starts a reference acquisition on the device thread"},
    {"signalDarkCollectAct", "starts a dark acquisition on the device thread"},
    {"autoIntegrationAct", "starts the integration-time search loop on the device"},
    {"scanDeviceAct", "closes and reopens every spectrometer on the bus"},
    {"serialConnectAct", "probes every serial port for a spectrometer"},
    {"externalTriggerResetAct", "resets the device's external trigger during a run"},
    {"openCameraAct", "starts the camera thread"},
    {"microscopeRunningModeAct", "connects the motion controller from the stage's own thread"},
    {"buttonAutofocusAct", "runs the focus loop over camera frames"},
    {"buttonResetAct", "homes the stage axes"},
    {"tcpServerRemoteAct", "listens on the fixed remote-control port"},
};
