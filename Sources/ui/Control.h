#pragma once

#include "core/RWLock.h"
#include "core/String.h"
#include "platform/linux/Language.h"
#include "ui/ControlMessage.h"
#include "ui/LocalizedText.h"
#include "ui/View.h"

#include <atomic>
#include <vector>

namespace orvel {

class Font;
class MessageHandler;

// The base of every value-carrying widget: a list of double values, each clamped to its own
// range, a list of string values, a caption (fixed or per UI language) with its font, an
// enabled flag, and one message handler that hears the reports selected by messageMask.
//
// Reports go out synchronously on the thread that changed the value. Setters release
// controlLock() before they report, so a handler may call back into the control.
// The class draws nothing and takes no input; subclasses add both.
class Control : public View {
public:
    Control();
    ~Control() override;

    // Replaces every double value by n values 0.0 in the range 0.0..1.0.
    virtual void setNDoubleValues(int n);
    // A negative index applies to every value. Moves the value only as far as the new bound.
    virtual void setDoubleMaxValue(double v, int index);
    virtual double doubleMaxValue(int index) const;
    virtual void setDoubleMinValue(double v, int index);
    virtual double doubleMinValue(int index) const;
    // Stores v clamped to the value's range, the minimum winning over a lower maximum;
    // with send, reports a value change even when the value stays the same.
    virtual void setDoubleValue(double v, int index, bool send);
    virtual double doubleValue(int index) const;
    // Replaces every string value by n empty ones.
    virtual void setNStringValues(int n);
    virtual void setStringValue(const String& text, int index, bool send);
    virtual String stringValue(int index) const;
    // Language -1 makes the caption one fixed text; 0..3 sets that language's text and makes
    // the caption follow the UI language. Other languages are ignored.
    virtual void setCaption(const String& text, orvel_Language language);
    virtual void sendValueChangedMsg();
    // Sent only when messageMask shares a bit with kind.
    virtual void sendControlMsg(int kind);

    int nDoubleValues() const;
    int nStringValues() const;
    // The caption shown now: the UI language's text when localised, else the fixed one.
    String caption() const;
    // The text in one slot, whether or not it is the one shown; empty outside 0..3.
    String caption(orvel_Language language) const;
    bool localizedCaption() const;

    Object* clone() const override;
    void copyTo(View* target) const override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("CTRL"); }

    // Guards every field but enabled and messageMask; re-entrant.
    RWLock& controlLock() const { return m_controlLock; }

    // Written directly by builders and controllers: font and messageHandler under
    // controlLock() for writing. Neither is owned: the built-in fonts live for the run, and
    // the handler must outlive the control or be cleared before it goes.
    Font* font { nullptr };
    MessageHandler* messageHandler { nullptr };
    // A ring shows the control has a dialog's keyboard focus; drawn by push buttons, check
    // boxes, radios and pop-up buttons. Under controlLock(); not stored nor copied.
    bool focusLook { false };
    // Read without the lock by drawing and input.
    std::atomic<bool> enabled { true };
    std::atomic<int> messageMask { ControlValueChanged };

private:
    struct DoubleValue {
        double value { 0.0 };
        double minimum { 0.0 };
        double maximum { 1.0 };
    };

    // Under controlLock() for writing.
    template<typename Change>
    void changeBound(int index, Change);

    mutable RWLock m_controlLock;
    LocalizedText m_captions;
    std::vector<DoubleValue> m_doubleValues;
    std::vector<String> m_stringValues;
};

} // namespace orvel
