#pragma once

#include <QString>

#include <functional>

class MainWindow;

// The program's start-up, shared by TarvexPlus's main and by drivers that run the
// same program in-process (the end-to-end walk): crash handler, instance mark,
// settings store, application object, translator and the first window, then the
// event loop. Answers the event loop's exit code.
namespace ProgramStart {
// afterShow, when given, runs once the first window is shown, before the event
// loop starts (a driver schedules its work from there).
int run(int argc, char *argv[], const std::function<void(MainWindow *)> &afterShow = {});

// Without a session bus in the environment, the toolkit's users of one (accessibility, the
// platform theme, portals) would have one launched for the display (dbus-launch and a bus
// daemon, which outlive the program). Names the per-user bus of XDG_RUNTIME_DIR instead, as the
// D-Bus library would look for it, or, without a runtime folder, a place of this user's own
// where no bus is: then no bus is launched. An address already set is kept. Answers the address
// in force.
QString keepTheSessionBusFromBeingLaunched();
}
