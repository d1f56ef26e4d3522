#pragma once

#include <atomic>
#include <cstdint>

namespace orvel {

class String;
class Stream;

// Four-character type code: the four bytes, most significant first, are ASCII characters.
using ObjectTypeID = uint32_t;

constexpr ObjectTypeID fourCC(const char (&code)[5])
{
    return (ObjectTypeID(uint8_t(code[0])) << 24) | (ObjectTypeID(uint8_t(code[1])) << 16)
        | (ObjectTypeID(uint8_t(code[2])) << 8) | ObjectTypeID(uint8_t(code[3]));
}

// Root of every model, value, container, view and worker class.
//
// Reference counts never delete: a new object is floating (count -9999); its first retain or
// release puts it into the process-wide pool, and a pool sweep hands the objects whose count
// is 0 to the deletion thread, which runs their destructors.
class Object {
public:
    static constexpr int32_t floatingCount = -9999;

    Object() = default;
    Object(const Object&) : Object() { }
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    virtual Object* clone() const;
    virtual void serialize(Stream&) const;
    virtual void deserialize(Stream&);

    virtual Object* retain();
    virtual void release();
    virtual void setRetainCount(int count);
    virtual bool attachToPool();

    virtual String asString() const;
    virtual bool stringRepresentationForDisplay() const;
    virtual String typeAsString() const;
    virtual ObjectTypeID typeAsID() const;

    // Called just before the object is deleted, while it is still whole. Classes that are
    // registered with other threads (periodicals, listeners, run-loop actions) unregister
    // here, because by the time a base destructor runs the derived part is already gone.
    // The deletion thread calls it; code that deletes such an object directly calls it first.
    virtual void willBeDeleted();

    int32_t retainCount() const { return m_retainCount.load(std::memory_order_acquire); }
    bool isFloating() const { return retainCount() == floatingCount; }

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("NULL"); }

    static Object* newByType(const String& elementName);
    static Object* newByType(ObjectTypeID typeCode);
    // The type code registered under the XML element name; 0 when none is.
    static ObjectTypeID typeIDForElementName(const String& elementName);

    static void init();
    static void flushPool();
    // For callers that flush again and again (the media server's memory passes): a flush
    // that keeps the pool's walks to a tenth of the time however large the pool grows.
    static void flushPoolIfDue();
    static void cleanup();
    static void stopDeletePoolExecution(bool stopped);

private:
    friend class ObjectPool;

    static constexpr uint32_t unpooledSlot = ~uint32_t(0);

    std::atomic<int32_t> m_retainCount { floatingCount };
    // Where the pool holds the object, guarded by the pool lock.
    uint32_t m_poolSlot { unpooledSlot };
};

// Registers a serialisable class under an XML element name and a type code. One static
// instance of each class's factory is constructed before the program's entry runs.
class ObjectTypeFactory {
public:
    ObjectTypeFactory(const String& elementName, ObjectTypeID typeCode);
    ObjectTypeFactory(const char* elementName, ObjectTypeID typeCode);
    // Unregisters, so that a lookup made while the process exits finds nothing rather than
    // a destroyed factory.
    virtual ~ObjectTypeFactory();

    ObjectTypeFactory(const ObjectTypeFactory&) = delete;
    ObjectTypeFactory& operator=(const ObjectTypeFactory&) = delete;

    virtual Object* newObject();
};

// Deletes an object that was never pooled, running its deletion hook first.
void deleteObject(Object*);

} // namespace orvel
