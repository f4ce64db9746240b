/*
 * Times the list by itself, with no loading or printing: appending, one look-up by index and a
 * full walk. Each runs at 1000, 10000, 100000 and 1000000 records and hands its size to the
 * library, which fits the times to the linear growth named at registration.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "contact_list.h"
#include "person.h"

namespace {

// Appends the same record again and again, so that no time goes into making records. The record
// stays the caller's and must outlive the list's use of it.
void fill(ContactList& list, Person& person, std::int64_t records) {
    for (std::int64_t i = 0; i < records; ++i) {
        list.append(&person);
    }
}

// Appending N records, and freeing the N nodes with the list.
void BM_Append(benchmark::State& state) {
    Person person;
    for (auto _ : state) {
        ContactList list;
        fill(list, person, state.range(0));
        benchmark::DoNotOptimize(list.getCount());
    }
    state.SetComplexityN(state.range(0));
}

// One look-up in the middle: get walks from the head.
void BM_GetMiddle(benchmark::State& state) {
    Person person;
    ContactList list;
    fill(list, person, state.range(0));
    // With 1000 records this is index 500.
    const auto middle = static_cast<std::int32_t>(state.range(0) / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.get(middle));
    }
    state.SetComplexityN(state.range(0));
}

// Visiting every record in one pass.
void BM_Iterate(benchmark::State& state) {
    Person person;
    ContactList list;
    fill(list, person, state.range(0));
    for (auto _ : state) {
        std::int64_t visited = 0;
        for (Person* record : list) {
            benchmark::DoNotOptimize(record);
            ++visited;
        }
        benchmark::DoNotOptimize(visited);
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_Append)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_GetMiddle)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_Iterate)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
