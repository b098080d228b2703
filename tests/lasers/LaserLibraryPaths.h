#pragma once

// The shared laser libraries and the C programs that load them, in the build folder. Only
// LaserLibraryPaths.cpp sees their paths on its command line: the test files stay shareable
// through ccache between checkouts, and compile in the program's unity batches.
const char *veltraUsbLaserLibrary();
const char *veltraUsbLaserProbe();
const char *lxLaserLibrary();
const char *lxLaserProbe();
