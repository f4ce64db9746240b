#pragma once

#include <cstdint>

#include "fields.h"

class ContactList;
class Person;

// What a selection gives when no record was picked.
inline constexpr std::int32_t NO_SELECTION = -1;

// Asks for the five fields of a new record and appends it. Input that ends part-way
// appends nothing.
void addContact(ContactList& list);

// Writes the heading and every record, in order, in one pass.
void printContacts(const ContactList& list);

// Writes one record as four lines: names and birth date, phone, email, an empty line.
void printContact(const Person& person);

// Lists the records numbered from 0 and reads one number; returns it when it names a record,
// otherwise NO_SELECTION.
[[nodiscard]] std::int32_t chooseContact(const ContactList& list);

// Has the user pick a record and type a new value for one field; the record's setter
// decides whether to ask before replacing.
void modifyField(const ContactList& list, Field field);

// Shows the menu and acts on each choice until choice 8, the end of standard input, or a
// failed read or write (streamsFailed() tells whether one failed, after it returns). Nothing
// half-done is applied when the input stops part-way through a dialogue.
void runMenu(ContactList& list);

// True when reading standard input or writing standard output failed: the run must end.
[[nodiscard]] bool streamsFailed();
