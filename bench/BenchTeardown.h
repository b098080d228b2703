#pragma once

#include <functional>

// Work to do once the benchmarks have run, while the application object still
// exists: benchmarks keep objects that hold Qt resources (database connections,
// timers, files) in function-local statics, and those would otherwise end after
// the application object, at static destruction, where Qt can no longer end them.
void atBenchTeardown(std::function<void()> step);
// Runs the registered steps, the last registered first (bench_main, before the application ends).
void runBenchTeardown();
