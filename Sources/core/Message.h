#pragma once

namespace orvel {

class Object;

// A notification: an id that says what it means and an optional sender, retained for the
// message's whole life. Messages live on the heap; the stack or broadcaster a message is
// handed to owns it from then on and deletes it after delivery.
class Message {
public:
    Message() = default;
    Message(int id, Object* sender);
    virtual ~Message();

    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    int id() const { return m_id; }
    Object* sender() const { return m_sender; }
    // Retains the new sender before releasing the old one, so that setting the same sender
    // again is harmless.
    void setSender(Object*);

private:
    int m_id { 0 };
    Object* m_sender { nullptr };
};

} // namespace orvel
