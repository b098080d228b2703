#pragma once

#include <QStringList>

// What the stand-in forms of neighbouring subsystems (panels, services and
// devices that are not built yet) were asked to do, in order, as
// "Class::method(arguments)". The window's start and shutdown order can be
// checked through it before the real classes arrive. GUI thread only.
namespace CallTrace {
void record(const QString &call);
QStringList calls();
void clear();
}
