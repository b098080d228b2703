#pragma once

// The probe program of BlasStartTest in the build folder. Only BlasStartProbeProgram.cpp sees
// its path on its command line: the test files stay shareable through ccache between
// checkouts, and compile in the program's unity batches.
const char *blasStartProbeProgram();
