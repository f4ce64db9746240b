#pragma once

#include <sstream>
#include <string>
#include <vector>

// ADDRESSBOOK_EMULATOR: the emulator that runs a program built for another system, as a line
// of words with its full path first, or empty for a native build.

// The command line that starts the program: the program itself, or the emulator given it.
inline std::vector<std::string> programCommand(const std::string& program) {
    std::vector<std::string> words;
    std::istringstream emulator(ADDRESSBOOK_EMULATOR);
    for (std::string word; emulator >> word;) {
        words.push_back(word);
    }
    words.push_back(program);
    return words;
}

// True when the program runs under an emulator, which cannot show every limit of the system.
inline bool underEmulator() { return ADDRESSBOOK_EMULATOR[0] != '\0'; }
