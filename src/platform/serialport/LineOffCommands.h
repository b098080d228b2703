#pragma once

#include <cstddef>

// The off command of every open laser line, ready to be written by a thread that must not wait
// on anything another thread may hold: a termination signal's watcher, while the GUI thread may
// sit inside an exchange on that very line. Each entry is a duplicate of the line's descriptor
// (the same open line, non-blocking as the port opened it) and the command already framed;
// entries are published and withdrawn with atomic operations only, and writing them takes no
// lock, allocates nothing and never blocks (write(2) on a non-blocking descriptor; a line busy
// with another write gets a few retries a millisecond apart, at most 50 ms).
//
// A write(2) on a terminal goes out as one piece (the terminal refuses a second writer while
// one is under way), so the command is never interleaved with a frame the line's owner writes
// at the same moment.
namespace LineOffCommands {
// The most lines held at once; a line beyond them is not published (publish answers false).
constexpr int Capacity = 16;
// The longest command an entry holds.
constexpr std::size_t MaxCommandBytes = 32;

// Duplicates descriptor (the caller keeps its own) and publishes it with the command under
// owner, replacing what owner published before. False when nothing was published (no free
// entry, a command too long or empty, a descriptor that cannot be duplicated).
bool publish(const void *owner, int descriptor, const char *command, std::size_t length);
// Withdraws owner's entry and closes its duplicate; waits only for a write in progress, which
// never blocks. Nothing to do when owner published nothing.
void withdraw(const void *owner);
// Writes every published command once to its line. Safe from any thread and from a signal
// handler. Answers how many commands went out whole.
int writeAll();
// How many entries are published.
int published();
// How many times writeAll has put owner's command on its line since owner published it (0 when
// owner published nothing). Each of those offs draws a reply that the line's owner never asked
// for; it knows by this count to take them off the line instead of one of its own replies.
unsigned writesOf(const void *owner);
}
