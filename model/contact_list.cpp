/*
 * Turns a checked position into a node by walking from the head, then relinks its neighbours so
 * that head, tail and count stay in step.
 */
#include "contact_list.h"

ContactList::~ContactList() { clear(); }

Person* ContactList::get(std::int32_t position) const {
    if (!contains(position)) {
        return nullptr;
    }
    return nodeAt(position)->person;
}

void ContactList::insertAt(std::int32_t position, Person* person) {
    if (!contains(position)) {
        return;
    }
    ContactNode* current = nodeAt(position);
    // Allocated before any link changes, so a throwing new leaves the list intact.
    auto* node = new ContactNode{person, current->prev, current};
    if (current->prev != nullptr) {
        current->prev->next = node;
    } else {
        head = node;
    }
    // The tail never moves here, since current always follows the new node.
    current->prev = node;
    ++count;
}

void ContactList::removeAt(std::int32_t position) {
    if (!contains(position)) {
        return;
    }
    ContactNode* node = nodeAt(position);
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        head = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        // Removing the sole node takes both else branches, leaving head and tail null.
        tail = node->prev;
    }
    delete node;
    --count;
}

// Callers check contains first: the walk itself has no bounds test.
ContactList::ContactNode* ContactList::nodeAt(std::int32_t position) const {
    ContactNode* node = head;
    for (std::int32_t i = 0; i < position; ++i) {
        node = node->next;
    }
    return node;
}
