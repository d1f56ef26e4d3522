#pragma once

#include "core/Lock.h"
#include "core/Object.h"
#include "core/Rectangle.h"
#include "core/String.h"

#include <map>
#include <vector>

namespace orvel {

// String keys to retained objects, in `String::isSmaller` order, safe to share between
// threads: every operation takes the dictionary's recursive lock. Null values are never
// stored.
//
// The typed getters convert what they find and fall back to the caller's default only when
// the key is missing or holds a value of another kind.
class Dictionary : public Object {
public:
    using Map = std::map<String, Object*, StringLess>;

    Dictionary() = default;
    ~Dictionary() override;

    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    virtual int length() const;
    // A null object removes the key.
    virtual void setObject(const String& key, Object*);
    // Stored as a List of four Doubles: left, top, right, bottom.
    virtual void setRectangle(const String& key, const Rectangle&);
    // Puts every entry of this dictionary into `target`, sharing the values.
    virtual void copyKeysTo(Dictionary* target) const;
    // Retained for the caller, who releases it; null when the key is missing.
    virtual Object* object(const String& key) const;
    virtual int objectAsInt(const String& key, int defaultValue) const;
    virtual long long objectAsLongInt(const String& key, long long defaultValue) const;
    virtual double objectAsDouble(const String& key, double defaultValue) const;
    virtual String objectAsString(const String& key, const String& defaultValue) const;
    virtual Rectangle objectAsRectangle(const String& key, const Rectangle& defaultValue) const;
    virtual bool keyExists(const String& key) const;
    // Appends the keys in order.
    virtual void keyList(std::vector<String>& out) const;
    virtual void remove(const String& key);
    virtual void removeAll();
    // Locks the dictionary for direct iteration over its entries; the caller calls unlock().
    virtual const Map& getMapAndLock() const;
    virtual void lock() const;
    virtual void unlock() const;

    // A new dictionary with the same keys and the same value objects, retained again.
    Object* clone() const override;
    // Written in key order and read under the dictionary's lock. A damaged binary input (an
    // unknown type code, a count beyond the bytes left) stops the dictionary and marks the
    // stream failed.
    void serialize(Stream&) const override;
    void deserialize(Stream&) override;
    // "{" then "key->value" for each entry, joined by ", ", then "}".
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("DICT"); }

private:
    void readBinary(Stream&);
    void readXML(Stream&);
    // setObject for readers, which hold the lock and meet their keys mostly in order.
    void storeRead(String&& key, Object* value);

    mutable Lock m_lock;
    Map m_entries;
};

} // namespace orvel
