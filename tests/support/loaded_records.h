#pragma once

#include <string>
#include <vector>

#include "contact_book.h"
#include "contact_list.h"

// The records of a list in order, as fieldsOf gives them (add-dialogue order).
inline std::vector<std::string> recordsOf(const ContactList& list) {
    std::vector<std::string> records;
    for (const Person* person : list) {
        records.push_back(fieldsOf(*person));
    }
    return records;
}

// What the loader writes when it has loaded count records.
inline std::string loadingOutput(int count) {
    return "\n- Loading contacts -----\n" + std::to_string(count) +
           " contacts were loaded successfully from the file\n";
}
