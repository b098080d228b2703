/*
 * Times single calls to the settings store: a getter with a string key, a getter that is handed
 * two output pointers, and a setter. The keyed getter has its value stored first, so it reads an
 * entry that was set.
 */
#include "app/ConfigManager.h"

#include <benchmark/benchmark.h>

static void BM_SettingsGetter(benchmark::State &state)
{
    ConfigManager *store = ConfigManager::getInstance();
    store->setUsIntegration(120000, "BENCH-1");
    for (auto _ : state)
        benchmark::DoNotOptimize(store->getUsIntegration("BENCH-1"));
}
BENCHMARK(BM_SettingsGetter);

static void BM_SettingsGroupedGetter(benchmark::State &state)
{
    ConfigManager *store = ConfigManager::getInstance();
    double lambda = 0, order = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store->getBaseline(&lambda, &order));
}
BENCHMARK(BM_SettingsGroupedGetter);

static void BM_SettingsSetter(benchmark::State &state)
{
    ConfigManager *store = ConfigManager::getInstance();
    int i = 0;
    // Cycles through 1 to 63 and then 0, so successive calls pass different values.
    for (auto _ : state)
        store->setAvgCount(++i % 64, "BENCH-1");
}
BENCHMARK(BM_SettingsSetter);
