#pragma once

#include <QString>

#include <csignal>
#include <ctime>

// The last line of defence: a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT) writes one text crash report "Tarvex-PLUS-YYYYMMDDhhmmss.dmp" (local
// time) with the signal, the fault address and a backtrace, then the signal is
// raised again with its default action, so the exit status still shows the crash.
// Under a debugger nothing is written and the debugger sees the signal.
// The handler uses only async-signal-safe calls; everything it needs (folders,
// the local-time offset, the backtrace machinery) is prepared at installation.
namespace CrashHandler {

// Installs the handler for the whole process. The report goes to crashDir when
// that folder is writable, else to fallbackDir (created when missing).
// Installing again only changes the folders.
void install(const QString &crashDir, const QString &fallbackDir);

// The folder the next report would go to (empty before install).
QString reportDir();

// The report's file name for a moment given as seconds since the epoch and the
// local-time offset in seconds east of UTC: "Tarvex-PLUS-20261216193005.dmp".
QString crashDumpFileName(std::time_t when, long utcOffsetSeconds);

// True while a tracer (debugger) is attached to this process.
bool isDebuggerAttached();

}

// The fatal-signal handler itself (installed by CrashHandler::install).
void crashDumpFilter(int sig, siginfo_t *info, void *context);

// Writes one report for the signal (info may be null); returns 1 when the file
// was created and written, -1 when it could not be.
int writeCrashDump(int sig, const siginfo_t *info);
