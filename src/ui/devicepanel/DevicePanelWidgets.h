#pragma once

#include "ui/devicepanel/DevicePanel.h"

class QBoxLayout;

// Builds the device panel's widgets once, at its construction: the laser, spectrometer and mode
// groups top to bottom, the widgets kept for the slots but not shown, and their object names
// (tests and the walk reach them by these names). It answers what it made as plain lists, which
// the panel hands to the parts that bind them; it reads and writes nothing of the panel, and
// connects nothing.
class DevicePanel::WidgetBuilder
{
public:
    // parent: the panel, parent of every widget built.
    explicit WidgetBuilder(QWidget &parent) : parent(parent) {}

    // The groups in layout (with a stretch below them) and the unplaced widgets, named.
    WidgetGroups build(QBoxLayout *layout) const;

private:
    // Gives every widget of the groups its member's name as object name.
    static void nameWidgets(const WidgetGroups &groups);

    QWidget &parent;
};
