#pragma once

// The order of the records: a doubly linked list that refers to them.
#include <cstddef>
#include <cstdint>
#include <iterator>

class Person;

// The records in the order they were added, addressed by position from 0. The list owns its
// nodes but not the records they refer to. A position outside the list makes get return
// nullptr and makes insertAt and removeAt do nothing.
class ContactList {
    // One link of the list. The record is observed, not owned.
    struct ContactNode {
        Person* person = nullptr;
        ContactNode* prev = nullptr;
        ContactNode* next = nullptr;
    };

public:
    // Visits the records in order in one pass; get(i) walks from the head on every call.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Person*;
        using difference_type = std::ptrdiff_t;
        using pointer = Person* const*;
        using reference = Person* const&;

        const_iterator() = default;

        reference operator*() const { return node->person; }
        const_iterator& operator++() {
            node = node->next;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        // Stepping back from end() reaches the last record.
        const_iterator& operator--() {
            node = node == nullptr ? list->tail : node->prev;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.node == b.node;
        }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) {
            return a.node != b.node;
        }

    private:
        friend class ContactList;
        const_iterator(const ContactList* owner, const ContactNode* start)
            : list(owner), node(start) {}

        const ContactList* list = nullptr;
        const ContactNode* node = nullptr;
    };

    ContactList() = default;
    ~ContactList();
    ContactList(const ContactList&) = delete;
    ContactList& operator=(const ContactList&) = delete;

    [[nodiscard]] std::int32_t getCount() const { return count; }
    void append(Person* person) {
        auto* node = new ContactNode{person, tail, nullptr};
        (head == nullptr ? head : tail->next) = node;
        tail = node;
        ++count;
    }
    [[nodiscard]] Person* get(std::int32_t position) const;
    // Adds before the record at position; position == getCount() is refused (that is append).
    void insertAt(std::int32_t position, Person* person);
    // Frees the node, never the record.
    void removeAt(std::int32_t position);
    // Frees every node, never the records.
    void clear() {
        clear([](Person* /*record*/) {});
    }
    // Frees every node, in order, handing its record to release first: an owner of the records
    // frees them in the same pass.
    template <typename Release>
    void clear(Release release) {
        // A loop, not recursion: a list of millions of nodes must not exhaust the stack.
        while (head != nullptr) {
            ContactNode* next = head->next;
            release(head->person);
            delete head;
            head = next;
        }
        tail = nullptr;
        count = 0;
    }

    // begin() and end() have the names that a range-based for loop and the standard
    // algorithms look for; they sit beside getCount() and get() for that reason alone.
    [[nodiscard]] const_iterator begin() const { return {this, head}; }
    [[nodiscard]] const_iterator end() const { return {this, nullptr}; }

private:
    [[nodiscard]] bool contains(std::int32_t position) const {
        return position >= 0 && position < count;
    }
    [[nodiscard]] ContactNode* nodeAt(std::int32_t position) const;

    std::int32_t count = 0;
    ContactNode* head = nullptr;
    ContactNode* tail = nullptr;
};
