#include "contact_book.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "person.h"

namespace {

// A copy would free the same records twice.
static_assert(!std::is_copy_constructible_v<ContactBook> &&
              !std::is_copy_assignable_v<ContactBook>);

// A book's list holds the records added to it, in the order they were added, and is the same
// records, not copies.
TEST(ContactBook, ListsWhatItAddsInOrder) {
    ContactBook book;
    std::vector<const Person*> added;
    for (int i = 0; i < 3; ++i) {
        auto person = std::make_unique<Person>();
        added.push_back(person.get());
        book.add(std::move(person));
    }
    const std::vector<const Person*> listed(book.list().begin(), book.list().end());
    EXPECT_EQ(listed, added);
}

// Clearing a book frees its records, which the leak checkers of the sanitizer and valgrind
// runs would report otherwise, and leaves its list empty and ready for more; what the book
// still holds when it ends is freed with it.
TEST(ContactBook, ClearFreesEveryRecordAndEmptiesTheList) {
    for (const int records : {0, 1, 2, 5}) {
        SCOPED_TRACE(records);
        ContactBook book;
        for (int i = 0; i < records; ++i) {
            book.add(std::make_unique<Person>());
        }
        book.clear();
        EXPECT_EQ(book.list().getCount(), 0);
        EXPECT_TRUE(book.list().begin() == book.list().end());
        book.add(std::make_unique<Person>());
        EXPECT_EQ(book.list().getCount(), 1);
        EXPECT_EQ(std::distance(book.list().begin(), book.list().end()), 1);
        EXPECT_EQ(*book.list().begin(), *--book.list().end()) << "the list's end is stale";
    }
}

}  // namespace
