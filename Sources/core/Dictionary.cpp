/*
 * Keeps string keys in order with one retained reference per entry, converts values for the typed
 * getters, and writes and reads the whole map as binary or XML. Storing retains the new value and
 * releases the one it replaces; object() hands out a further reference, which the getters hold in
 * a RetainedValue while they convert. Public operations take the recursive lock, so they may call
 * one another while holding it. deserialize() empties the map first, then readBinary() or
 * readXML() creates each value through the stream, lets it read itself and passes it to
 * storeRead().
 */
#include "core/Dictionary.h"

#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/NumberText.h"
#include "core/RetainedValue.h"
#include "core/Stream.h"
#include "core/StringBuilder.h"
#include "core/XMLMarkup.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace orvel {

namespace {

class DictionaryFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new Dictionary; }
};

// The name is also the tag that serialize() writes in XML, and the code is what typeAsID() puts
// before a nested dictionary in binary, so they have to stay in step.
DictionaryFactory dictionaryFactory { "dictionary", Dictionary::classTypeAsID() };

// Truncates toward zero, saturating where a plain cast would be undefined.
template<typename Int>
Int truncated(double value)
{
    // NaN fails both comparisons below and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // Equality belongs here: the largest 64-bit integer rounds up to 2^63 as a double, and casting
    // that value back would overflow.
    if (value >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(value);
}

} // namespace

Dictionary::~Dictionary()
{
    // The map holds plain pointers, so its own destructor would not give the references back.
    removeAll();
}

int Dictionary::length() const
{
    std::lock_guard guard(m_lock);
    return int(m_entries.size());
}

void Dictionary::setObject(const String& key, Object* object)
{
    if (!object) {
        remove(key);
        return;
    }
    Object* previous = nullptr;
    {
        std::lock_guard guard(m_lock);
        // The null placeholder is replaced before the lock is dropped, so other threads do not see
        // it. Storing the object that is already there returns early and leaves its reference
        // count alone.
        auto [entry, inserted] = m_entries.try_emplace(key, nullptr);
        if (!inserted && entry->second == object)
            return;
        previous = std::exchange(entry->second, object->retain());
    }
    // Released after this call's lock is gone, since the last release may run a destructor of any
    // length.
    if (previous)
        previous->release();
}

// Relies on the caller holding the lock, as it touches the map directly. A key that is not greater
// than the last one, a duplicate included, goes through setObject(), so the later of two equal
// keys wins.
void Dictionary::storeRead(String&& key, Object* value)
{
    // Stored files hold their keys in order: hinting the end makes each insertion constant
    // time instead of a search of the whole tree.
    if (m_entries.empty() || m_entries.rbegin()->first.isSmaller(key))
        m_entries.emplace_hint(m_entries.end(), std::move(key), value->retain());
    else
        setObject(key, value);
}

void Dictionary::setRectangle(const String& key, const Rectangle& rectangle)
{
    auto* edges = new List;
    // objectAsRectangle() depends on this order and on the elements being Doubles. A float widened
    // to double narrows back to the same value.
    for (float edge : { rectangle.left, rectangle.top, rectangle.right, rectangle.bottom })
        edges->add(new Double(edge));
    setObject(key, edges);
}

void Dictionary::copyKeysTo(Dictionary* target) const
{
    if (!target || target == this)
        return;
    // Both locks are held for the whole copy, so other threads do not see the target half filled.
    // Keys the target already has are overwritten, its other entries stay.
    std::lock_guard guard(m_lock);
    std::lock_guard targetGuard(target->m_lock);
    for (const auto& [key, value] : m_entries)
        target->setObject(key, value);
}

Object* Dictionary::object(const String& key) const
{
    std::lock_guard guard(m_lock);
    auto found = m_entries.find(key);
    // Retained while still locked; otherwise another thread could remove the key and free the
    // object between the search and the retain.
    return found == m_entries.end() ? nullptr : found->second->retain();
}

int Dictionary::objectAsInt(const String& key, int defaultValue) const
{
    RetainedValue value(object(key));
    // An Integer keeps its low 32 bits, so 4294967297 becomes 1, whereas a Double saturates: 1e10
    // becomes 2147483647.
    if (auto* integer = value.as<Integer>())
        return int(int32_t(uint32_t(uint64_t(integer->value()))));
    if (auto* number = value.as<Double>())
        return truncated<int>(number->value());
    if (auto* text = value.as<String>())
        return parseInteger32(text->asCString());
    return defaultValue;
}

long long Dictionary::objectAsLongInt(const String& key, long long defaultValue) const
{
    RetainedValue value(object(key));
    if (auto* integer = value.as<Integer>())
        return integer->value();
    if (auto* number = value.as<Double>())
        return truncated<long long>(number->value());
    if (auto* text = value.as<String>())
        return parseInteger64(text->asCString());
    return defaultValue;
}

double Dictionary::objectAsDouble(const String& key, double defaultValue) const
{
    RetainedValue value(object(key));
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    if (auto* integer = value.as<Integer>())
        return double(integer->value());
    if (auto* number = value.as<Double>())
        return number->value();
    if (auto* text = value.as<String>())
        return parseDouble(text->asCString());
    return defaultValue;
}

String Dictionary::objectAsString(const String& key, const String& defaultValue) const
{
    RetainedValue value(object(key));
    if (!value.get())
        return defaultValue;
    if (auto* text = value.as<String>())
        return *text;
    // Any other kind of value gives its text form, so the default is used only for a missing key.
    return value.get()->asString();
}

Rectangle Dictionary::objectAsRectangle(const String& key, const Rectangle& defaultValue) const
{
    RetainedValue value(object(key));
    auto* edges = value.as<List>();
    if (!edges)
        return defaultValue;
    // Left unset because it is read only when fourNumbers is still true, which means that the loop
    // filled all four. The values are copied out before the list is unlocked.
    float edge[4];
    const auto& elements = edges->getVectorAndLock();
    bool fourNumbers = elements.size() == 4;
    for (size_t index = 0; fourNumbers && index < 4; ++index) {
        // Anything but four Doubles is not a rectangle.
        auto* number = dynamic_cast<Double*>(elements[index]);
        fourNumbers = number != nullptr;
        if (number)
            edge[index] = float(number->value());
    }
    edges->unlock();
    return fourNumbers ? Rectangle { edge[0], edge[1], edge[2], edge[3] } : defaultValue;
}

bool Dictionary::keyExists(const String& key) const
{
    std::lock_guard guard(m_lock);
    return m_entries.contains(key);
}

void Dictionary::keyList(std::vector<String>& out) const
{
    std::lock_guard guard(m_lock);
    out.reserve(out.size() + m_entries.size());
    for (const auto& entry : m_entries)
        out.push_back(entry.first);
}

void Dictionary::remove(const String& key)
{
    Object* removed = nullptr;
    {
        std::lock_guard guard(m_lock);
        auto found = m_entries.find(key);
        if (found == m_entries.end())
            return;
        // The pointer is saved first, as erasing invalidates the iterator.
        removed = found->second;
        m_entries.erase(found);
    }
    removed->release();
}

void Dictionary::removeAll()
{
    // The values are collected and the map emptied before the first release, so a destructor that
    // reaches back into this dictionary finds it empty. When deserialize() calls this, its own
    // lock is still held during the releases.
    std::vector<Object*> removed;
    {
        std::lock_guard guard(m_lock);
        removed.reserve(m_entries.size());
        for (const auto& entry : m_entries)
            removed.push_back(entry.second);
        m_entries.clear();
    }
    for (Object* value : removed)
        value->release();
}

// The reference may be used only until the matching unlock(), and each call needs one. The holding
// thread can still call the other methods, but removing the entry an iterator stands on
// invalidates that iterator.
const Dictionary::Map& Dictionary::getMapAndLock() const
{
    m_lock.lock();
    return m_entries;
}

void Dictionary::lock() const
{
    m_lock.lock();
}

void Dictionary::unlock() const
{
    m_lock.unlock();
}

// Only the map is copied: a change made inside a shared value shows in both dictionaries.
Object* Dictionary::clone() const
{
    auto* copy = new Dictionary;
    std::lock_guard copyGuard(copy->m_lock);
    std::lock_guard guard(m_lock);
    for (const auto& [key, value] : m_entries)
        copy->setObject(key, value);
    return copy;
}

void Dictionary::serialize(Stream& stream) const
{
    // Held to the end, so the count written first matches the entries that follow it.
    std::lock_guard guard(m_lock);
    if (stream.mode == StreamModeBinary) {
        // readBinary() expects this layout: a zero it ignores, the count, then for each entry the
        // key, the type code and the payload.
        stream << 0u << static_cast<unsigned int>(m_entries.size());
        for (const auto& [key, value] : m_entries) {
            key.serialize(stream);
            stream << static_cast<unsigned int>(value->typeAsID());
            value->serialize(stream);
        }
    } else if (stream.mode == StreamModeXML) {
        writeXMLLine(stream, "<dictionary>\n");
        ++stream.xmlDepth;
        for (const auto& [key, value] : m_entries) {
            // Escaped like every other text, so that keys holding "/", "<" or "%" read back
            // as they were; readers unescape keys in any case.
            writeXMLLine(stream, "<key>" + key.asCStringEscape(true) + "</key>\n");
            value->serialize(stream);
        }
        --stream.xmlDepth;
        writeXMLLine(stream, "</dictionary>\n");
    }
}

void Dictionary::deserialize(Stream& stream)
{
    // The old content is gone before anything is read, so a refused nesting or a failed read does
    // not bring it back.
    std::lock_guard guard(m_lock);
    removeAll();
    Stream::ReadNesting nesting(stream);
    if (!nesting)
        return;
    if (stream.mode == StreamModeBinary)
        readBinary(stream);
    else if (stream.mode == StreamModeXML)
        readXML(stream);
}

// The size check runs before the loop, so a damaged count such as 1000 with fewer than 8000 bytes
// left stops at once. The product is 64 bits wide: in 32 bits, 536870912 entries would wrap to 0
// and pass.
void Dictionary::readBinary(Stream& stream)
{
    unsigned int reserved = 0;
    unsigned int count = 0;
    stream >> reserved >> count;
    // Every entry takes at least its key's length and its value's type code.
    if (stream.hasFailed() || !stream.expectBytes(8LL * count))
        return;
    for (unsigned int i = 0; i < count && !stream.hasFailed(); ++i) {
        String key;
        key.deserialize(stream);
        unsigned int typeCode = 0;
        stream >> typeCode;
        if (stream.hasFailed())
            return;
        // Without a class the payload's length is unknown: nothing after it can be trusted.
        Object* value = stream.newReadableObject(typeCode);
        if (!value) {
            stream.markFailed();
            return;
        }
        // A value whose payload fails is stored all the same, and the loop then ends on the failed
        // stream. Entries read up to there remain.
        value->deserialize(stream);
        storeRead(std::move(key), value);
    }
}

// Passing true to findNextXMLBlockType() consumes the tag, false only looks at it. The first call
// therefore takes the opening tag, and a closing tag is looked at first and then consumed.
void Dictionary::readXML(Stream& stream)
{
    stream.findNextXMLBlockType(true);
    while (!stream.hasFailed()) {
        // Each turn has to move past this position; if one does not, the reader returns instead of
        // looping forever on the same input.
        long long before = stream.position();
        String tag = stream.findNextXMLBlockType(false);
        // The input ends before the closing tag: a cut file, not a whole one.
        if (tag.isEmpty()) {
            stream.markFailed();
            return;
        }
        if (tag == "/dictionary") {
            stream.findNextXMLBlockType(true);
            return;
        }
        if (tag != "key") {
            // Something other than a key where a key belongs: passed over.
            skipXMLElement(stream, tag);
            if (stream.position() == before)
                return;
            continue;
        }

        String key = stream.readXMLBlock(nullptr);
        // Tells below whether the value consumed anything. If not, its element is skipped, so that
        // its content is not taken for the next key.
        long long valueStart = stream.position();
        String valueTag = stream.findNextXMLBlockType(false);
        if (valueTag.isEmpty()) {
            stream.markFailed();
            return;
        }
        // A last key without a value is dropped and the dictionary still ends normally.
        if (valueTag == "/dictionary") {
            stream.findNextXMLBlockType(true);
            return;
        }
        // A key without a value element is dropped; the next key is read on the next turn.
        if (valueTag == "key")
            continue;
        if (Object* value = stream.newReadableObject(valueTag)) {
            value->deserialize(stream);
            storeRead(std::move(key), value);
        }
        // Values of unknown classes, and payloads that read nothing, are passed over.
        if (stream.position() == valueStart)
            skipXMLElement(stream, valueTag);
        if (stream.position() == before)
            return;
    }
}

// Values add their own text form, so a key "a" holding an empty dictionary gives "{a->{}}".
String Dictionary::asString() const
{
    StringBuilder text;
    text.appendASCII("{");
    std::lock_guard guard(m_lock);
    bool first = true;
    for (const auto& [key, value] : m_entries) {
        if (!first)
            text.appendASCII(", ");
        first = false;
        text.append(key);
        text.appendASCII("->");
        text.append(value->asString());
    }
    text.appendASCII("}");
    return text.toString();
}

String Dictionary::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID Dictionary::typeAsID() const
{
    return classTypeAsID();
}

// The same word is spelled out in the factory and in the tags of serialize() and readXML(); a
// change here has to reach them too.
String Dictionary::classTypeAsString()
{
    return "dictionary";
}

} // namespace orvel
