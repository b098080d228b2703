#pragma once

class DevicePanel;
class QLayout;

// Builds the device panel's widgets once, at its construction: the laser, spectrometer and mode
// groups top to bottom, the widgets kept for the slots but not shown, their object names (tests
// and the walk reach them by these names) and the connections of the averaging, integration and
// selector controls. It keeps nothing: the widgets are the panel's children.
class DevicePanelWidgets
{
public:
    explicit DevicePanelWidgets(DevicePanel &panel) : panel(panel) {}

    void buildGroups(QLayout *layout);
    void buildUnplacedWidgets();
    // Gives every widget of the panel's groups its member's name as object name.
    void nameWidgets();
    void connectSettingControls();

private:
    DevicePanel &panel;
};
