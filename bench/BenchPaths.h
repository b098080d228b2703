#pragma once

// The checkout and the analysis service program the benchmarks start. Only BenchPaths.cpp
// sees their paths on its command line: the benchmark files stay shareable through ccache
// between checkouts, and compile in the program's unity batches.
const char *benchSourceDir();
const char *benchServiceProgram();
