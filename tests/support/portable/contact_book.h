#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "contact_list.h"
#include "person.h"

// A list that frees its records with it, as the program does at the end of a run.
struct ContactBook {
    ContactBook() = default;
    ~ContactBook() { releaseContacts(list); }
    ContactBook(const ContactBook&) = delete;
    ContactBook& operator=(const ContactBook&) = delete;
    ContactBook(ContactBook&&) = delete;
    ContactBook& operator=(ContactBook&&) = delete;

    // Appends a record filled through its setters; a fresh record asks nothing.
    Person& add(const std::string& first, const std::string& last, const std::string& email,
                const std::string& phone, const std::string& birth) {
        auto* person = new Person;
        person->setFirstName(first);
        person->setLastName(last);
        person->setEmailAddress(email);
        person->setPhoneNumber(phone);
        person->setBirthDate(birth);
        list.append(person);
        return *person;
    }

    ContactList list;
};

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
