/*
 * Keeps a widget's double values, strings, captions and handler behind one lock, and implements
 * changing, reporting, copying and storing them. setDoubleValue and setStringValue write under the
 * lock, release it, then report through sendValueChangedMsg and sendControlMsg and ask for a
 * redraw. copyTo and deserializeView write the double triples directly, so that a value is kept as
 * it stood instead of being clamped again. serializeView and deserializeView must handle the same
 * fields in the same order, since each list is stored as a count followed by its entries.
 */
#include "ui/Control.h"

#include "core/MessageHandler.h"
#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "ui/BuiltInFontIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

namespace {

class ControlFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new Control; }
};

ControlFactory controlFactory { "control", Control::classTypeAsID() };

// The fewest bytes one double triple and one string take in either form; the XML form
// always takes more. A count that promises more than the input holds is damage.
constexpr long long minimumDoubleTripleBytes = 3 * 8;
constexpr long long minimumStringBytes = 4;

bool expectEntries(Stream& stream, int count, long long bytesEach)
{
    // setNDoubleValues and setNStringValues would turn a negative count into an empty list and
    // reading would go on, so the stream is failed here.
    if (count < 0) {
        stream.markFailed();
        return false;
    }
    // bytesEach is long long, so the product cannot overflow: even the largest 32-bit count times
    // 24 stays near 52 billion. The test comes before the callers allocate; 1000 triples need at
    // least 24000 bytes.
    return stream.expectBytes(count * bytesEach);
}

} // namespace

Control::Control() = default;

Control::~Control() = default;

String Control::classTypeAsString()
{
    return "control";
}

String Control::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID Control::typeAsID() const
{
    return classTypeAsID();
}

void Control::setNDoubleValues(int n)
{
    WriteLockHold hold(m_controlLock);
    // The old values are dropped, not resized. Without the max, a count of -1 would become a huge
    // size_t.
    m_doubleValues.assign(size_t(std::max(n, 0)), DoubleValue {});
}

int Control::nDoubleValues() const
{
    ReadLockHold hold(m_controlLock);
    return int(m_doubleValues.size());
}

// change runs under the write lock, once per entry for a negative index; an index past the end
// does nothing.
template<typename Change>
void Control::changeBound(int index, Change change)
{
    WriteLockHold hold(m_controlLock);
    if (index < 0) {
        for (DoubleValue& entry : m_doubleValues)
            change(entry);
    } else if (size_t(index) < m_doubleValues.size()) {
        change(m_doubleValues[size_t(index)]);
    }
}

void Control::setDoubleMaxValue(double v, int index)
{
    changeBound(index, [v](DoubleValue& entry) {
        entry.maximum = v;
        // Lowering the maximum to 0.5 pulls a value of 0.8 down to 0.5, while raising it to 2.0
        // leaves the value alone.
        entry.value = std::min(entry.value, v);
    });
}

void Control::setDoubleMinValue(double v, int index)
{
    changeBound(index, [v](DoubleValue& entry) {
        entry.minimum = v;
        entry.value = std::max(entry.value, v);
    });
}

double Control::doubleMaxValue(int index) const
{
    ReadLockHold hold(m_controlLock);
    if (index < 0 || size_t(index) >= m_doubleValues.size())
        return 0.0;
    return m_doubleValues[size_t(index)].maximum;
}

double Control::doubleMinValue(int index) const
{
    ReadLockHold hold(m_controlLock);
    if (index < 0 || size_t(index) >= m_doubleValues.size())
        return 0.0;
    return m_doubleValues[size_t(index)].minimum;
}

double Control::doubleValue(int index) const
{
    ReadLockHold hold(m_controlLock);
    if (index < 0 || size_t(index) >= m_doubleValues.size())
        return 0.0;
    return m_doubleValues[size_t(index)].value;
}

void Control::setDoubleValue(double v, int index, bool send)
{
    bool stored = false;
    {
        WriteLockHold hold(m_controlLock);
        // NaN passes both bounds and would stick in the control: it is refused.
        if (index >= 0 && size_t(index) < m_doubleValues.size() && !std::isnan(v)) {
            DoubleValue& entry = m_doubleValues[size_t(index)];
            // Not std::clamp: a minimum above the maximum is allowed here and wins.
            entry.value = entry.minimum > v ? entry.minimum : std::min(v, entry.maximum);
            stored = true;
        }
    }
    // A refused value or index is not reported. This method's hold has ended by now, so the
    // handler does not run under it.
    if (stored && send)
        sendValueChangedMsg();
    refresh(false);
}

void Control::setNStringValues(int n)
{
    WriteLockHold hold(m_controlLock);
    m_stringValues.assign(size_t(std::max(n, 0)), String());
}

int Control::nStringValues() const
{
    ReadLockHold hold(m_controlLock);
    return int(m_stringValues.size());
}

void Control::setStringValue(const String& text, int index, bool send)
{
    bool stored = false;
    {
        WriteLockHold hold(m_controlLock);
        if (index >= 0 && size_t(index) < m_stringValues.size()) {
            m_stringValues[size_t(index)] = text;
            stored = true;
        }
    }
    if (stored && send)
        sendValueChangedMsg();
    refresh(false);
}

String Control::stringValue(int index) const
{
    ReadLockHold hold(m_controlLock);
    if (index < 0 || size_t(index) >= m_stringValues.size())
        return String();
    return m_stringValues[size_t(index)];
}

void Control::setCaption(const String& text, orvel_Language language)
{
    bool stored = false;
    {
        WriteLockHold hold(m_controlLock);
        stored = m_captions.set(text, language);
    }
    if (stored)
        refresh(false);
}

String Control::caption() const
{
    ReadLockHold hold(m_controlLock);
    return m_captions.shown();
}

String Control::caption(orvel_Language language) const
{
    ReadLockHold hold(m_controlLock);
    return m_captions.slot(language);
}

bool Control::localizedCaption() const
{
    ReadLockHold hold(m_controlLock);
    return m_captions.localized();
}

void Control::sendValueChangedMsg()
{
    sendControlMsg(ControlValueChanged);
}

void Control::sendControlMsg(int kind)
{
    if (!(messageMask.load() & kind))
        return;
    MessageHandler* handler = nullptr;
    {
        // The pointer is copied under the lock and called after this hold ends, so a handler can
        // even replace messageHandler meanwhile. The handler has to stay alive until handle
        // returns.
        ReadLockHold hold(m_controlLock);
        handler = messageHandler;
    }
    if (!handler)
        return;
    // Lives on the stack, so a handler must not keep its address.
    ControlMessage message(kind, this);
    handler->handle(&message);
}

Object* Control::clone() const
{
    // Creates a plain Control in every case, so a subclass needs a clone of its own to keep its
    // type.
    auto* copy = new Control;
    copyTo(copy);
    return copy;
}

void Control::copyTo(View* target) const
{
    View::copyTo(target);
    auto* control = dynamic_cast<Control*>(target);
    if (!control)
        return;
    ReadLockHold hold(m_controlLock);
    {
        WriteLockHold targetHold(control->m_controlLock);
        control->font = font;
    }
    m_captions.replay([control](const String& text, orvel_Language language) { control->setCaption(text, language); });
    // Sized through the virtual setter, so a subclass that overrides it learns of the count before
    // the triples are written.
    control->setNDoubleValues(int(m_doubleValues.size()));
    control->setNStringValues(int(m_stringValues.size()));
    {
        // Copied as they stand: going through the setters would let a minimum above the
        // maximum move the value, and the copy would differ from its source.
        WriteLockHold targetHold(control->m_controlLock);
        control->m_doubleValues = m_doubleValues;
    }
    for (size_t i = 0; i < m_stringValues.size(); ++i)
        control->setStringValue(m_stringValues[i], int(i), false);
    {
        WriteLockHold targetHold(control->m_controlLock);
        control->messageHandler = messageHandler;
    }
    control->enabled = enabled.load();
    control->refresh(false);
    control->messageMask = messageMask.load();
}

void Control::serializeView(Stream& stream, int version) const
{
    View::serializeView(stream, version);
    ReadLockHold hold(m_controlLock);
    // A pointer means nothing in another run, so the font is stored as its built-in index.
    stream << builtInFontIndex(font);
    m_captions.serialize(stream);
    stream << int(m_doubleValues.size());
    for (const DoubleValue& entry : m_doubleValues)
        stream << entry.value << entry.minimum << entry.maximum;
    stream << int(m_stringValues.size());
    for (const String& text : m_stringValues)
        stream << text;
    stream << enabled.load() << messageMask.load();
}

void Control::deserializeView(Stream& stream, int version)
{
    View::deserializeView(stream, version);
    // Held to the end; setNDoubleValues and setNStringValues take the lock again, which works
    // because it is re-entrant.
    WriteLockHold hold(m_controlLock);
    int fontIndex = -1;
    stream >> fontIndex;
    if (Font* builtIn = builtInFontForIndex(fontIndex))
        font = builtIn;
    m_captions.deserialize(stream);

    int count = 0;
    stream >> count;
    if (stream.hasFailed() || !expectEntries(stream, count, minimumDoubleTripleBytes))
        return;
    setNDoubleValues(count);
    // Stored as read: the stored triple is what the control held, clamping included.
    for (DoubleValue& entry : m_doubleValues) {
        stream >> entry.value >> entry.minimum >> entry.maximum;
        // The limit is the largest double, so no finite value exceeds it. Returning here leaves
        // the strings, enabled and messageMask as they were, so the caller has to look at the
        // stream's state.
        if (stream.hasFailed()
            || !stream.expectFinite({ entry.value, entry.minimum, entry.maximum }, std::numeric_limits<double>::max()))
            return;
    }

    stream >> count;
    if (stream.hasFailed() || !expectEntries(stream, count, minimumStringBytes))
        return;
    setNStringValues(count);
    for (String& text : m_stringValues)
        stream >> text;

    // Read into plain locals first, because enabled and messageMask are atomics; each then changes
    // in one step.
    bool isEnabled = true;
    int mask = ControlValueChanged;
    stream >> isEnabled >> mask;
    enabled = isEnabled;
    messageMask = mask;
}

} // namespace orvel
