#include "contact_book.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "person.h"

namespace {

// A copy would free the same records twice.
static_assert(!std::is_copy_constructible_v<ContactBook> &&
              !std::is_copy_assignable_v<ContactBook>);

// Clearing a book frees its records, which the leak checkers of the sanitizer and valgrind
// runs would report otherwise, and leaves its list empty and ready for more; what the book
// still holds when it ends is freed with it.
TEST(ContactBook, ClearFreesEveryRecordAndEmptiesTheList) {
    for (const int records : {0, 1, 2, 5}) {
        SCOPED_TRACE(records);
        ContactBook book;
        for (int i = 0; i < records; ++i) {
            book.list().append(new Person);
        }
        book.clear();
        EXPECT_EQ(book.list().getCount(), 0);
        EXPECT_TRUE(book.list().begin() == book.list().end());
        book.list().append(new Person);
        EXPECT_EQ(book.list().getCount(), 1);
    }
}

}  // namespace
