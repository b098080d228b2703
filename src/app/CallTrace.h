#pragma once

#include <QStringList>

// What the least forms of neighbouring subsystems (panels, services and
// devices that carry little more than their calls) were asked to do, in order,
// as "Class::method(arguments)", so the window's start and shutdown order can be
// checked. GUI thread only.
namespace CallTrace {
void record(const QString &call);
QStringList calls();
void clear();
}
