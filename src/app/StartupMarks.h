#pragma once

// Where the start-up's time goes, for whoever profiles it: with TARVEX_STARTUP_MARKS set (to a file
// name with a '/', else the standard error), each mark writes one line, the milliseconds since the process began (as the kernel
// counts it, to its clock tick) and since main, and what was just done. Without it a mark costs
// one branch.
namespace StartupMarks {
void mark(const char *what);
// Whether marks are written: work done only to place a mark is skipped without them.
bool enabled();
}
