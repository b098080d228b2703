#pragma once

#include <QString>

class QObject;

// Shows a toast through the target's invokable "showTip" (QString, int), with the
// default connection type, so a panel never needs the main window's header and
// calls from other threads are queued. False when the target is missing or has
// no such method (the text then goes to the debug log).
bool invokeShowTip(QObject *target, const QString &text, int ms = 500);
