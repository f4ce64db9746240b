/*
 * Times loading and printing of generated contacts held in memory, with std::cout sent to a
 * discarding buffer so that neither disk nor terminal enters the figures. Input is generated
 * before the timed loop, and the times are fitted to linear growth.
 */
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <string>

#include "contact_book.h"
#include "contact_generator.h"
#include "dialogue.h"
#include "discard.h"
#include "loader.h"
#include "seams.h"

namespace {

std::string generatedFile(std::int64_t records) {
    std::ostringstream file;
    writeContacts(file, records);
    return file.str();
}

// Points std::cout at a discarding buffer for the lifetime of the object.
class DiscardOutput {
public:
    DiscardOutput() : previous(std::cout.rdbuf(&discard)) {}
    // Runs before discard is destroyed, so std::cout is not left pointing at a dead buffer.
    ~DiscardOutput() { std::cout.rdbuf(previous); }
    DiscardOutput(const DiscardOutput&) = delete;
    DiscardOutput& operator=(const DiscardOutput&) = delete;

private:
    DiscardBuffer discard;
    std::streambuf* previous;
};

// The loader on an in-memory file of N records; freeing them is not timed.
void BM_Load(benchmark::State& state) {
    const std::string file = generatedFile(state.range(0));
    const DiscardOutput output;
    for (auto _ : state) {
        ContactBook book;
        std::istringstream in(file);
        if (!loadContactsFrom(book, in)) {
            state.SkipWithError("the in-memory file failed to load");
        }
        // Emptied while the clock is stopped, since the book's destructor runs at the end of the
        // pass, after timing has resumed.
        state.PauseTiming();
        book.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
    state.SetComplexityN(state.range(0));
}

// Printing N records (choice 7) to a discarding stream.
void BM_Print(benchmark::State& state) {
    ContactBook book;
    {
        // Silences the loader's own lines too; this load happens once, outside the timed loop.
        const DiscardOutput output;
        std::istringstream in(generatedFile(state.range(0)));
        if (!loadContactsFrom(book, in)) {
            state.SkipWithError("the in-memory file failed to load");
        }
    }
    const DiscardOutput output;
    for (auto _ : state) {
        printContacts(book.list());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

// Gives 1000, 10000, 100000 and 1000000 records; the linear fit uses the counts passed to
// SetComplexityN.
BENCHMARK(BM_Load)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_Print)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
