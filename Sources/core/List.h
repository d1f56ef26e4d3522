#pragma once

#include "core/Lock.h"
#include "core/Object.h"

#include <vector>

namespace orvel {

// An ordered list of retained objects, safe to share between threads: every operation takes
// the list's recursive lock. Null elements are never stored.
//
// Releases that may end an element's life happen after the lock is left (except in
// remove(Object*)), so that a destructor never runs into the list's lock.
class List : public Object {
public:
    List() = default;
    ~List() override;

    List(const List&) = delete;
    List& operator=(const List&) = delete;

    virtual int length() const;
    // Retained for the caller, who releases it; null outside 0..length-1.
    virtual Object* objectAtPos(int index) const;
    // The element without a retain: valid only while the list holds it.
    virtual Object* objectAtPosNoRetain(int index) const;
    virtual void add(Object*);
    virtual void addList(List* other);
    virtual void replace(int index, Object*);
    // 0..length; length appends.
    virtual void insert(int index, Object*);
    // Removes every occurrence of the pointer, releasing it once for each.
    virtual void remove(Object*);
    virtual void remove(int index);
    virtual void removeAll();
    virtual void removeObjects(List& other);
    virtual int indexOf(Object*) const;
    // Locks the list for direct iteration over its elements; the caller calls unlock().
    virtual const std::vector<Object*>& getVectorAndLock() const;
    virtual void lock() const;
    virtual void unlock() const;

    // A new list holding the same elements, retained again: the elements are shared.
    Object* clone() const override;
    // Written and read under the list's lock. A damaged binary input (an unknown type code, a
    // count beyond the bytes left) stops the list and marks the stream failed.
    void serialize(Stream&) const override;
    void deserialize(Stream&) override;
    // "[" then the elements' texts joined by ", " then "]".
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("LIST"); }

private:
    void readBinary(Stream&);
    void readXML(Stream&);

    mutable Lock m_lock;
    std::vector<Object*> m_elements;
};

} // namespace orvel
