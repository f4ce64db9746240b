#pragma once

// The dialogue's steps and the loader's stream, one by one, for the tests, the fuzzers and the
// bench: each step is what the menu does for one choice, and the stream stands in for
// contacts.txt. The program itself needs only dialogue.h and loader.h.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "fields.h"

class ContactBook;
class ContactList;
class Person;

// Why the dialogue stops: it goes on, standard input ended, or a standard stream failed (a
// read of standard input or a write of standard output).
enum class Stop { None, EndOfInput, Failure };

// Where the dialogue stands now, as the menu sees it after each step.
[[nodiscard]] Stop dialogueStop();

// What a selection gives when no record was picked.
inline constexpr std::int32_t NO_SELECTION = -1;

// Asks for the five fields of a new record and adds it to the book. Input that ends part-way
// adds nothing.
void addContact(ContactBook& book);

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

// Loads the book from an open stream as loadContacts loads contacts.txt, read in blocks of
// blockSize bytes (at least 1): the loading heading, the records, the count line. False when
// the stream failed (went bad) before its end: the count line is not written then, and the
// record the failure cut into is not loaded. Without a block size, in the program's own.
[[nodiscard]] bool loadContactsFrom(ContactBook& book, std::istream& in, std::size_t blockSize);
[[nodiscard]] bool loadContactsFrom(ContactBook& book, std::istream& in);
