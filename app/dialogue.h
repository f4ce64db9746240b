#pragma once

// The menu dialogue: what the user sees and answers from the first menu to good-bye.

class ContactBook;

// Shows the menu and acts on each choice until choice 8, the end of standard input, or a
// failed read or write. Nothing half-done is applied when the input stops part-way through a
// dialogue; a failure is left for the end of the run to report.
void runMenu(ContactBook& book);
