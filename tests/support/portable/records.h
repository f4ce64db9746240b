#pragma once

// Records for the tests: made through their setters in a book, and read back compactly.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contact_book.h"
#include "contact_list.h"
#include "person.h"

// Adds a record filled through its setters; a fresh record asks nothing.
inline Person& addRecord(ContactBook& book, const std::string& first, const std::string& last,
                         const std::string& email, const std::string& phone,
                         const std::string& birth) {
    auto person = std::make_unique<Person>();
    Person& added = *person;
    person->setFirstName(first);
    person->setLastName(last);
    person->setEmailAddress(email);
    person->setPhoneNumber(phone);
    person->setBirthDate(birth);
    book.add(std::move(person));
    return added;
}

// The five fields in the order of the add dialogue, joined by '|', for compact comparisons.
inline std::string fieldsOf(const Person& person) {
    return person.getFirstName() + "|" + person.getLastName() + "|" + person.getEmailAddress() +
           "|" + person.getPhoneNumber() + "|" + person.getBirthDate();
}

// The records of a list in order, as fieldsOf gives them (add-dialogue order).
inline std::vector<std::string> recordsOf(const ContactList& list) {
    std::vector<std::string> records;
    for (const Person* person : list) {
        records.push_back(fieldsOf(*person));
    }
    return records;
}
