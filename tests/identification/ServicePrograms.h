#pragma once

// The analysis service programs the tests start, in the build folder. Only ServicePrograms.cpp
// sees their paths on its command line: the test files stay shareable through ccache between
// checkouts, and compile in the program's unity batches.
const char *analysisServiceStandInProgram();
const char *socketServiceProgram();
// A program that starts and asks the service as a second running workbench does.
const char *analysisServiceClientProgram();
