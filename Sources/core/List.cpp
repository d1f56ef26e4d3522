/*
 * Keeps an ordered vector of object pointers, taking a hold on an element as it goes in and giving
 * that hold back as it leaves. Methods may call one another while the lock is held, as
 * deserialize() does with removeAll() and clone() with add(), so the code depends on the lock
 * being recursive. Bad indexes and null objects are ignored or answered with null. serialize() and
 * deserialize() choose between a binary and an XML form by the stream's mode, and the two forms
 * must change together.
 */
#include "core/List.h"

#include "core/Stream.h"
#include "core/String.h"
#include "core/StringBuilder.h"
#include "core/XMLMarkup.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace orvel {

namespace {

class ListFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new List; }
};

// The name and code given here are the same "list" tag and type code that a list nested in another
// one is written with.
ListFactory listFactory { "list", List::classTypeAsID() };

} // namespace

List::~List()
{
    // In a destructor this virtual call runs this class's version, even if a derived class
    // overrides it.
    removeAll();
}

int List::length() const
{
    std::lock_guard guard(m_lock);
    return int(m_elements.size());
}

Object* List::objectAtPos(int index) const
{
    std::lock_guard guard(m_lock);
    if (index < 0 || index >= int(m_elements.size()))
        return nullptr;
    // The retain happens under the lock, so no other thread can remove the element and drop its
    // last hold between the lookup and the retain.
    return m_elements[index]->retain();
}

Object* List::objectAtPosNoRetain(int index) const
{
    std::lock_guard guard(m_lock);
    if (index < 0 || index >= int(m_elements.size()))
        return nullptr;
    return m_elements[index];
}

void List::add(Object* object)
{
    if (!object)
        return;
    std::lock_guard guard(m_lock);
    m_elements.push_back(object->retain());
}

// Adding a list to itself works because the lock can be taken twice by one thread: [A, B] becomes
// [A, B, A, B].
void List::addList(List* other)
{
    if (!other)
        return;
    std::lock_guard guard(m_lock);
    std::lock_guard otherGuard(other->m_lock);
    // A copy: `other` may be this list.
    auto appended = other->m_elements;
    for (Object* element : appended)
        m_elements.push_back(element->retain());
}

void List::replace(int index, Object* object)
{
    if (!object)
        return;
    Object* previous = nullptr;
    {
        std::lock_guard guard(m_lock);
        // Replacing an element with itself ends here, with its holds untouched.
        if (index < 0 || index >= int(m_elements.size()) || m_elements[index] == object)
            return;
        // Retained before it is visible, so that another thread removing it cannot release
        // a hold the list does not have yet.
        previous = std::exchange(m_elements[index], object->retain());
    }
    previous->release();
}

void List::insert(int index, Object* object)
{
    if (!object)
        return;
    std::lock_guard guard(m_lock);
    if (index < 0 || index > int(m_elements.size()))
        return;
    // An index equal to the length gives the end iterator, so the object is appended.
    m_elements.insert(m_elements.begin() + index, object->retain());
}

void List::remove(Object* object)
{
    std::lock_guard guard(m_lock);
    // The index stays put after an erase, because the next element has moved into its place.
    // Removing A from [A, A, B] erases at 0 twice, then steps past B; advancing each time would
    // miss the second A.
    for (size_t index = 0; index < m_elements.size();) {
        if (m_elements[index] == object) {
            object->release();
            m_elements.erase(m_elements.begin() + index);
        } else {
            ++index;
        }
    }
}

void List::remove(int index)
{
    Object* removed = nullptr;
    {
        std::lock_guard guard(m_lock);
        if (index < 0 || index >= int(m_elements.size()))
            return;
        removed = m_elements[index];
        m_elements.erase(m_elements.begin() + index);
    }
    removed->release();
}

void List::removeAll()
{
    std::vector<Object*> removed;
    {
        std::lock_guard guard(m_lock);
        // The list is already empty when the releases start, so a destructor that calls back into
        // it finds no half-removed elements.
        removed.swap(m_elements);
    }
    for (Object* element : removed)
        element->release();
}

void List::removeObjects(List& other)
{
    std::lock_guard otherGuard(other.m_lock);
    // A copy, in case `other` is this list.
    auto toRemove = other.m_elements;
    for (Object* element : toRemove)
        remove(element);
}

// Compares pointers, not contents, and returns the first match or -1. The answer can be outdated
// once the lock is left, unless the caller holds lock() around its use.
int List::indexOf(Object* object) const
{
    std::lock_guard guard(m_lock);
    auto found = std::find(m_elements.begin(), m_elements.end(), object);
    return found == m_elements.end() ? -1 : int(found - m_elements.begin());
}

const std::vector<Object*>& List::getVectorAndLock() const
{
    // Taken without a guard, because the lock must outlive this call; each call needs its own
    // unlock().
    m_lock.lock();
    return m_elements;
}

void List::lock() const
{
    m_lock.lock();
}

void List::unlock() const
{
    m_lock.unlock();
}

Object* List::clone() const
{
    auto* copy = new List;
    std::lock_guard copyGuard(copy->m_lock);
    std::lock_guard guard(m_lock);
    for (Object* element : m_elements)
        copy->add(element);
    return copy;
}

void List::serialize(Stream& stream) const
{
    std::lock_guard guard(m_lock);
    if (stream.mode == StreamModeBinary) {
        // Two elements are written as 0, 2, code, payload, code, payload. A list leaves its own
        // type code to whatever contains it, whereas in XML it writes its own tags.
        stream << 0u << static_cast<unsigned int>(m_elements.size());
        for (Object* element : m_elements) {
            stream << static_cast<unsigned int>(element->typeAsID());
            element->serialize(stream);
        }
    } else if (stream.mode == StreamModeXML) {
        writeXMLLine(stream, "<list>\n");
        ++stream.xmlDepth;
        for (Object* element : m_elements)
            element->serialize(stream);
        --stream.xmlDepth;
        writeXMLLine(stream, "</list>\n");
    }
}

void List::deserialize(Stream& stream)
{
    std::lock_guard guard(m_lock);
    // The old elements go before the nesting check, so a refused read leaves the list empty.
    removeAll();
    Stream::ReadNesting nesting(stream);
    if (!nesting)
        return;
    if (stream.mode == StreamModeBinary)
        readBinary(stream);
    else if (stream.mode == StreamModeXML)
        readXML(stream);
}

void List::readBinary(Stream& stream)
{
    unsigned int reserved = 0;
    unsigned int count = 0;
    stream >> reserved >> count;
    // Every element takes at least its type code.
    if (stream.hasFailed() || !stream.expectBytes(4LL * count))
        return;
    for (unsigned int i = 0; i < count && !stream.hasFailed(); ++i) {
        unsigned int typeCode = 0;
        stream >> typeCode;
        // Without a class the payload's length is unknown: nothing after it can be trusted.
        Object* element = stream.newReadableObject(typeCode);
        if (!element) {
            stream.markFailed();
            return;
        }
        element->deserialize(stream);
        // An element whose own read failed is still added; the loop condition then stops the
        // reading, and the elements so far stay in the list.
        m_elements.push_back(element->retain());
    }
}

void List::readXML(Stream& stream)
{
    stream.findNextXMLBlockType(true);
    while (!stream.hasFailed()) {
        // Remembered to detect a turn that consumes nothing.
        long long before = stream.position();
        String tag = stream.findNextXMLBlockType(false);
        // The input ends before the closing tag: a cut file, not a whole one.
        if (tag.isEmpty()) {
            stream.markFailed();
            return;
        }
        if (tag == "/list") {
            stream.findNextXMLBlockType(true);
            return;
        }
        if (Object* element = stream.newReadableObject(tag)) {
            element->deserialize(stream);
            m_elements.push_back(element->retain());
        }
        // Elements of unknown classes, and payloads that read nothing, are passed over.
        if (stream.position() == before)
            skipXMLElement(stream, tag);
        // If even the skip did not move the stream, another turn would meet the same tag again
        // without end. The stream is not marked failed here.
        if (stream.position() == before)
            return;
    }
}

String List::asString() const
{
    StringBuilder text;
    text.appendASCII("[");
    std::lock_guard guard(m_lock);
    for (size_t index = 0; index < m_elements.size(); ++index) {
        // The separator goes before every element but the first, so an empty list gives "[]" and
        // three elements give "[a, b, c]".
        if (index > 0)
            text.appendASCII(", ");
        text.append(m_elements[index]->asString());
    }
    text.appendASCII("]");
    return text.toString();
}

String List::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID List::typeAsID() const
{
    return classTypeAsID();
}

String List::classTypeAsString()
{
    return "list";
}

} // namespace orvel
