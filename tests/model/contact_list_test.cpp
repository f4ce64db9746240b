#include "contact_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <iterator>
#include <type_traits>
#include <vector>

#include "person.h"

namespace {

// A copy would free the same nodes twice.
static_assert(!std::is_copy_constructible_v<ContactList> &&
              !std::is_copy_assignable_v<ContactList>);
static_assert(!std::is_move_constructible_v<ContactList> &&
              !std::is_move_assignable_v<ContactList>);

// Checks the list against the records it should hold, in order, through every way of
// reading it: the count, get at each position and just outside, and both directions.
void expectHolds(const ContactList& list, const std::vector<Person*>& expected) {
    ASSERT_EQ(list.getCount(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.get(static_cast<std::int32_t>(i)), expected[i]) << "get(" << i << ")";
    }
    EXPECT_EQ(list.get(-1), nullptr);
    EXPECT_EQ(list.get(list.getCount()), nullptr);

    const std::vector<Person*> forward(list.begin(), list.end());
    EXPECT_EQ(forward, expected);
    std::vector<Person*> backward;
    for (auto it = list.end(); it != list.begin();) {
        backward.push_back(*--it);
    }
    EXPECT_EQ(backward, std::vector<Person*>(expected.rbegin(), expected.rend()));

    // The postfix steps give the position they leave.
    std::vector<Person*> forwardByPostfix;
    for (auto it = list.begin(); it != list.end();) {
        forwardByPostfix.push_back(*it++);
    }
    EXPECT_EQ(forwardByPostfix, expected);
    std::vector<Person*> backwardByPostfix;
    ContactList::const_iterator it;  // default-constructible, as bidirectional iterators are
    it = list.end();
    while (it != list.begin()) {
        const ContactList::const_iterator left = it--;
        ASSERT_TRUE(left != it);
        backwardByPostfix.push_back(*it);
    }
    EXPECT_EQ(backwardByPostfix, backward);
}

// A list and the plain vector it should match, filled with n distinct records.
class ContactListModel {
public:
    explicit ContactListModel(int n) {
        for (int i = 0; i < n; ++i) {
            Person* person = make();
            list.append(person);
            expected.push_back(person);
        }
    }
    Person* make() { return &records.emplace_back(); }

    std::deque<Person> records;
    ContactList list;
    std::vector<Person*> expected;
};

TEST(ContactList, NewListIsEmpty) {
    const ContactList list;
    expectHolds(list, {});
    EXPECT_EQ(list.get(0), nullptr);
    EXPECT_TRUE(list.begin() == list.end());
}

TEST(ContactList, AppendKeepsOrder) {
    ContactListModel model(0);
    for (int i = 0; i < 4; ++i) {
        Person* person = model.make();
        model.list.append(person);
        model.expected.push_back(person);
        expectHolds(model.list, model.expected);
    }
}

// Every position from -1 to count on lists of 0 to 4 records, for each operation that takes
// one: first, middle and last are accepted, -1 and count are refused and change nothing.
TEST(ContactList, InsertAndRemoveAtEveryPosition) {
    for (const bool inserting : {true, false}) {
        for (int size = 0; size <= 4; ++size) {
            for (int position = -1; position <= size; ++position) {
                SCOPED_TRACE(testing::Message() << (inserting ? "insert" : "remove") << ", size "
                                                << size << ", position " << position);
                ContactListModel model(size);
                const bool accepted = position >= 0 && position < size;
                if (inserting) {
                    Person* person = model.make();
                    model.list.insertAt(position, person);
                    if (accepted) {
                        model.expected.insert(model.expected.begin() + position, person);
                    }
                } else {
                    model.list.removeAt(position);
                    if (accepted) {
                        model.expected.erase(model.expected.begin() + position);
                    }
                }
                expectHolds(model.list, model.expected);
            }
        }
    }
}

// Clearing frees every node of a list of any size, leaves it empty, and ready for more.
TEST(ContactList, ClearEmptiesTheListForMore) {
    for (int size = 0; size <= 4; ++size) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        ContactListModel model(size);
        model.list.clear();
        model.expected.clear();
        expectHolds(model.list, model.expected);
        Person* person = model.make();
        model.list.append(person);
        model.expected.push_back(person);
        expectHolds(model.list, model.expected);
        // Nothing of the cleared nodes is linked to the new ones: one goes in before the first.
        Person* first = model.make();
        model.list.insertAt(0, first);
        model.expected.insert(model.expected.begin(), first);
        expectHolds(model.list, model.expected);
    }
}

TEST(ContactList, MixedOperationsStayConsistent) {
    ContactListModel model(3);
    model.list.removeAt(0);
    model.expected.erase(model.expected.begin());
    Person* first = model.make();
    model.list.insertAt(0, first);
    model.expected.insert(model.expected.begin(), first);
    model.list.removeAt(2);
    model.expected.pop_back();
    Person* last = model.make();
    model.list.append(last);
    model.expected.push_back(last);
    expectHolds(model.list, model.expected);
    // Bounded by the starting count, so a removeAt that does nothing fails instead of spinning.
    for (std::size_t left = model.expected.size(); left > 0; --left) {
        model.list.removeAt(static_cast<std::int32_t>(left) - 1);
        model.expected.pop_back();
        expectHolds(model.list, model.expected);
    }
    Person* again = model.make();
    model.list.append(again);
    expectHolds(model.list, {again});
}

TEST(ContactList, RemovedRecordStaysUsable) {
    ContactList list;
    Person person;
    list.append(&person);
    list.removeAt(0);
    expectHolds(list, {});
    person.setLastName("Lovelace");
    EXPECT_EQ(person.getLastName(), "Lovelace");
}

TEST(ContactList, DestroysAMillionNodesWithoutRecursion) {
    Person person;
    auto list = std::make_unique<ContactList>();
    for (int i = 0; i < 1'000'000; ++i) {
        list->append(&person);
    }
    EXPECT_EQ(list->getCount(), 1'000'000);
    list.reset();
}

}  // namespace
