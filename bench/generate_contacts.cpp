// Writes a generated contacts file to standard output: generate_contacts RECORDS [SEED]
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "contact_generator.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: generate_contacts RECORDS [SEED]\n", stderr);
        return 2;
    }
    const long long records = std::strtoll(argv[1], nullptr, 10);
    // Without a seed argument this is 1, the same default that writeContacts has.
    const unsigned long long seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (records < 0) {
        std::fputs("RECORDS must not be negative\n", stderr);
        return 2;
    }
    // Comes before the first output, as the standard library requires for a defined effect;
    // std::cout may then buffer on its own instead of keeping step with stdio.
    std::ios::sync_with_stdio(false);
    writeContacts(std::cout, records, seed);
    return std::cout.good() ? 0 : 1;
}
