// What it costs to fill records from a contacts file's tokens, two ways: each of the five
// strings made straight from its token, as the floor of the whole-run benchmarks makes them,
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

// A record of five strings made straight from their tokens.
struct Record {
    Record(std::string_view first, std::string_view last, std::string_view birth,
           std::string_view email, std::string_view phone)
        : firstName(first),
          lastName(last),
          birthDate(birth),
          emailAddress(email),
          phoneNumber(phone) {}

    std::string firstName;
    std::string lastName;
    std::string birthDate;
    std::string emailAddress;
    std::string phoneNumber;
};

void BM_FillFromTokens(benchmark::State& state) {
    const Tokens tokens(state.range(0));
    const auto& t = tokens.all();
    for (auto _ : state) {
        std::vector<std::unique_ptr<Record>> records;
        records.reserve(t.size() / 5);
        for (std::size_t i = 0; i + 5 <= t.size(); i += 5) {
            records.push_back(
                std::make_unique<Record>(t[i], t[i + 1], t[i + 2], t[i + 3], t[i + 4]));
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_FillThroughSetters(benchmark::State& state) {
    const Tokens tokens(state.range(0));
    const auto& t = tokens.all();
    for (auto _ : state) {
        std::vector<std::unique_ptr<Person>> records;
        records.reserve(t.size() / 5);
        for (std::size_t i = 0; i + 5 <= t.size(); i += 5) {
            auto person = std::make_unique<Person>();
            person->setFirstName(std::string(t[i]));
            person->setLastName(std::string(t[i + 1]));
            person->setBirthDate(std::string(t[i + 2]));
            person->setEmailAddress(std::string(t[i + 3]));
            person->setPhoneNumber(std::string(t[i + 4]));
            records.push_back(std::move(person));
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_FillFromTokens)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_FillThroughSetters)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
