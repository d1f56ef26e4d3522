/*
 * Counts references on objects that join the shared ObjectPool when first retained, released or
 * given a count, and creates objects by element name or type code. Dropping the last reference
 * deletes nothing here; sweeps and the deletion thread belong to the pool. Each ObjectTypeFactory
 * enters itself in one registry when constructed and leaves it when destroyed, and newByType()
 * asks that registry for the factory to call.
 */
#include "core/Object.h"

#include "core/Lock.h"
#include "core/ObjectPool.h"
#include "core/String.h"

#include <map>
#include <mutex>

namespace orvel {

Object::~Object() = default;

Object* Object::clone() const
{
    return new Object;
}

void Object::serialize(Stream&) const { }

void Object::deserialize(Stream&) { }

// Attaching gives the object a count of 1, which is this call's reference. If another thread
// attached it first, attachToPool() answers false and the reference is added as usual.
Object* Object::retain()
{
    if (m_retainCount.load(std::memory_order_relaxed) == floatingCount && attachToPool())
        return this;
    m_retainCount.fetch_add(1, std::memory_order_acq_rel);
    return this;
}

void Object::release()
{
    // A floating object is pooled first (with count 1, unless another thread pooled it
    // meanwhile), so that a release of a new object leaves it pooled with count 0.
    if (m_retainCount.load(std::memory_order_relaxed) == floatingCount)
        attachToPool();
    m_retainCount.fetch_sub(1, std::memory_order_acq_rel);
}

void Object::setRetainCount(int count)
{
    if (isFloating())
        attachToPool();
    ObjectPool::shared().setCount(*this, count);
}

bool Object::attachToPool()
{
    return ObjectPool::shared().attach(*this);
}

String Object::asString() const
{
    return "None Object";
}

bool Object::stringRepresentationForDisplay() const
{
    return false;
}

// The static is bound at compile time: a derived class that only declares its own
// classTypeAsString() still reports "null" through this.
String Object::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID Object::typeAsID() const
{
    return classTypeAsID();
}

void Object::willBeDeleted() { }

String Object::classTypeAsString()
{
    return "null";
}

void Object::init()
{
    ObjectPool::shared().startDeletionThread();
}

void Object::flushPool()
{
    ObjectPool::shared().sweep();
}

void Object::flushPoolIfDue() { ObjectPool::shared().sweepIfDue(); }

void Object::cleanup()
{
    ObjectPool::shared().stopDeletionThread();
}

void Object::stopDeletePoolExecution(bool stopped)
{
    ObjectPool::shared().setDeletionPaused(stopped);
}

// willBeDeleted() runs while the object is still whole; inside ~Object the derived parts would
// already be gone. The retain count is not looked at.
void deleteObject(Object* object)
{
    if (!object)
        return;
    object->willBeDeleted();
    delete object;
}

namespace {

// Element names and type codes are two independent keys: a later registration replaces only
// the entries whose key it shares.
class TypeRegistry {
public:
    // Built on first use, because factories in other source files may register before this file's
    // statics exist.
    static TypeRegistry& shared()
    {
        // Never destroyed: factories unregister during static destruction.
        static TypeRegistry& registry = *new TypeRegistry;
        return registry;
    }

    // If A registers ("a", 1) and then B registers ("a", 2), the name finds B and code 2, while
    // code 1 still finds A.
    void add(ObjectTypeFactory& factory, const String& elementName, ObjectTypeID typeCode)
    {
        std::lock_guard guard(m_lock);
        m_byName.insert_or_assign(elementName, &factory);
        m_codeByName.insert_or_assign(elementName, typeCode);
        m_byCode.insert_or_assign(typeCode, &factory);
    }

    // Matching by address spares the entries a later factory has taken over. What this factory had
    // itself replaced does not come back.
    void remove(ObjectTypeFactory& factory)
    {
        std::lock_guard guard(m_lock);
        std::erase_if(m_byName, [&](const auto& entry) { return entry.second == &factory; });
        std::erase_if(m_byCode, [&](const auto& entry) { return entry.second == &factory; });
        // Has to follow the cleaning of m_byName: a code stays only while its name still has a
        // factory.
        std::erase_if(m_codeByName, [&](const auto& entry) { return !m_byName.contains(entry.first); });
    }

    ObjectTypeID typeCode(const String& elementName)
    {
        std::lock_guard guard(m_lock);
        auto found = m_codeByName.find(elementName);
        return found == m_codeByName.end() ? 0 : found->second;
    }

    // The factory runs under the registry's lock; the lock is recursive, so a constructor
    // may itself create objects by type.
    template<typename Map, typename Key>
    Object* newObject(const Map& map, const Key& key)
    {
        // Held through the call, which keeps another thread from unregistering the factory
        // meanwhile. An unknown key gives null.
        std::lock_guard guard(m_lock);
        auto found = map.find(key);
        return found == map.end() ? nullptr : found->second->newObject();
    }

    Object* newObject(const String& elementName) { return newObject(m_byName, elementName); }
    Object* newObject(ObjectTypeID typeCode) { return newObject(m_byCode, typeCode); }

private:
    Lock m_lock;
    std::map<String, ObjectTypeFactory*, StringLess> m_byName;
    std::map<ObjectTypeID, ObjectTypeFactory*> m_byCode;
    std::map<String, ObjectTypeID, StringLess> m_codeByName;
};

class ObjectFactory final : public ObjectTypeFactory {
public:
    ObjectFactory()
        : ObjectTypeFactory(Object::classTypeAsString(), Object::classTypeAsID())
    {
    }

    Object* newObject() override { return new Object; }
};

ObjectFactory objectFactory;

} // namespace

Object* Object::newByType(const String& elementName)
{
    return TypeRegistry::shared().newObject(elementName);
}

Object* Object::newByType(ObjectTypeID typeCode)
{
    return TypeRegistry::shared().newObject(typeCode);
}

ObjectTypeID Object::typeIDForElementName(const String& elementName)
{
    return TypeRegistry::shared().typeCode(elementName);
}

// Only the address is stored, as the derived part of the factory is not built yet at this point.
ObjectTypeFactory::ObjectTypeFactory(const String& elementName, ObjectTypeID typeCode)
{
    TypeRegistry::shared().add(*this, elementName, typeCode);
}

ObjectTypeFactory::ObjectTypeFactory(const char* elementName, ObjectTypeID typeCode)
    : ObjectTypeFactory(String(elementName), typeCode)
{
}

ObjectTypeFactory::~ObjectTypeFactory()
{
    TypeRegistry::shared().remove(*this);
}

Object* ObjectTypeFactory::newObject()
{
    return new Object;
}

} // namespace orvel
