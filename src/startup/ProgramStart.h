#pragma once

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
}
