// What it costs to fill records from a contacts file's tokens, two ways: each of the five
// strings made straight from its token, in the floor of the whole-run benchmarks' own record,
// and the program's way, a blank record filled through its setters, which take each value as
// a string of its own and move it into the field. Between the two lies the second copy of
// every value short enough to sit inside its string, which a loader that hands each token's
// copy to a setter cannot avoid.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "contact_generator.h"
#include "floor_record.h"
#include "person.h"

namespace {

// The generated text of N records, and its tokens in the file's order.
class Tokens {
public:
    explicit Tokens(std::int64_t records) {
        std::ostringstream out;
        writeContacts(out, records);
        text = out.str();
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == ' ' || text[i] == '\n') {
                if (i > start) {
                    tokens.emplace_back(text.data() + start, i - start);
                }
                start = i + 1;
            }
        }
    }

    [[nodiscard]] const std::vector<std::string_view>& all() const { return tokens; }

private:
    std::string text;
    std::vector<std::string_view> tokens;
};

// Fills a vector with records made by make from each five tokens in turn, and frees them.
template <typename Make>
void fillRecords(benchmark::State& state, Make make) {
    const Tokens tokens(state.range(0));
    const auto& t = tokens.all();
    for (auto _ : state) {
        std::vector<decltype(make(t.data()))> records;
        records.reserve(t.size() / 5);
        for (std::size_t i = 0; i + 5 <= t.size(); i += 5) {
            records.push_back(make(&t[i]));
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_FillFromTokens(benchmark::State& state) {
    fillRecords(state, [](const std::string_view* token) {
        return std::make_unique<Record>(token[0], token[1], token[2], token[3], token[4]);
    });
}

void BM_FillThroughSetters(benchmark::State& state) {
    fillRecords(state, [](const std::string_view* token) {
        auto person = std::make_unique<Person>();
        person->setFirstName(std::string(token[0]));
        person->setLastName(std::string(token[1]));
        person->setBirthDate(std::string(token[2]));
        person->setEmailAddress(std::string(token[3]));
        person->setPhoneNumber(std::string(token[4]));
        return person;
    });
}

}  // namespace

BENCHMARK(BM_FillFromTokens)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_FillThroughSetters)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
