#pragma once

// The serial lines the instruments other than the lasers last worked on (the power supply, the
// temperature stage, the serial spectrometer) belong to them from the program's start, connected
// or not: no laser scan writes to them. Each instrument stores its line when it connects; the
// serial layer asks for the stored lines at every listing, so a line stored later counts at once.
namespace InstrumentLines {
// Gives the stored lines to the serial layer; again: nothing more.
void reserveStoredLines();
// Takes them back (tests that start afresh).
void withdrawStoredLines();
} // namespace InstrumentLines
