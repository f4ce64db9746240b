#include "loader.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "contact_list.h"
#include "person.h"

namespace {

// Reads records of five whitespace-separated tokens: first name, last name, birth date,
// email, phone. A last record that is cut short keeps "---" in the fields it lacks.
void readContacts(ContactList& list, std::istream& in) {
    std::string token;
    while (in >> token) {
        auto person = std::make_unique<Person>();
        person->setFirstName(token);
        if (in >> token) {
            person->setLastName(token);
        }
        if (in >> token) {
            person->setBirthDate(token);
        }
        if (in >> token) {
            person->setEmailAddress(token);
        }
        if (in >> token) {
            person->setPhoneNumber(token);
        }
        list.append(person.release());
    }
}

}  // namespace

void loadContacts(ContactList& list) {
    std::ifstream file(CONTACTS_FILE);
    loadContacts(list, file);
}

void loadContacts(ContactList& list, std::istream& in) {
    std::cout << "\n- Loading contacts -----\n";
    readContacts(list, in);
    std::cout << list.getCount() << " contacts were loaded successfully from the file\n";
}
