/*
 * Makes contact files for the benchmarks: a seeded generator picks names and a domain from small
 * tables, draws the numbers, and writes each record as one line of five tokens. The email address
 * is built from the same two names as the record. All choices draw on one Random, so adding or
 * moving a draw changes what is drawn after it, and with it the file a given seed stands for.
 */
#include "contact_generator.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

// Names of varied length, from two letters to a hyphenated eighteen.
constexpr std::array<const char*, 16> FIRST_NAMES = {
    "Ada",     "Alan", "Grace",   "Li",     "Katherine", "Margaret",   "Edsger", "Jo",
    "Barbara", "Tim",  "Frances", "Bjarne", "Radia",     "Maximilian", "Sophie", "Yukihiro"};
// An entry must hold no whitespace: the loader splits on it, so a surname of two words would push
// everything after it one field along.
constexpr std::array<const char*, 16> LAST_NAMES = {
    "Lovelace", "Turing",   "Hopper",      "Ng",    "Johnson",    "Hamilton", "Dijkstra",
    "Kim",      "Liskov",   "Berners-Lee", "Allen", "Stroustrup", "Perlman",  "Oyelaran-Whitfield",
    "Wilson",   "Matsumoto"};
constexpr std::array<const char*, 6> DOMAINS = {"example.org", "mail.example.com", "post.example",
                                                "example.net", "inbox.example",    "example.co.uk"};

// splitmix64: small, fast and fully specified, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        // Only this addition changes the state; the lines below mix a copy of it.
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27U)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31U);
    }
    // Gives 0 to bound - 1, and bound must not be 0: below(12) + 1 is a month from 1 to 12.
    unsigned below(unsigned bound) { return static_cast<unsigned>(next() % bound); }

private:
    std::uint64_t state;
};

std::string lowerCase(const char* text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

}  // namespace

void writeContacts(std::ostream& out, std::int64_t records, std::uint64_t seed) {
    Random random(seed);
    for (std::int64_t i = 0; i < records; ++i) {
        const char* first = FIRST_NAMES[random.below(FIRST_NAMES.size())];
        const char* last = LAST_NAMES[random.below(LAST_NAMES.size())];
        const char* domain = DOMAINS[random.below(DOMAINS.size())];
        std::array<char, 64> numbers{};
        std::snprintf(numbers.data(), numbers.size(), "%02u/%02u/%04u", random.below(12) + 1,
                      random.below(28) + 1, random.below(90) + 1930);
        // Copied out, because the same buffer takes the phone number next.
        const std::string date = numbers.data();
        std::snprintf(numbers.data(), numbers.size(), "555-%03u-%04u", random.below(1000),
                      random.below(10000));
        out << first << ' ' << last << ' ' << date << ' ' << lowerCase(first) << '.'
            << lowerCase(last) << random.below(100) << '@' << domain << ' ' << numbers.data()
            << '\n';
    }
}
