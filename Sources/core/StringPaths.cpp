#include "core/String.h"

namespace orvel {

namespace {

constexpr uint16_t separator = '/';
constexpr uint16_t extensionMark = '.';

// Index of the last `unit` in [from, to), or -1.
int lastIndexOf(const uint16_t* units, int from, int to, uint16_t unit)
{
    for (int i = to - 1; i >= from; --i) {
        if (units[i] == unit)
            return i;
    }
    return -1;
}

} // namespace

void String::appendPathComponent(const String& component)
{
    if (!isEmpty() && unitAt(m_length - 1) != separator)
        *this += "/";
    insert(component, m_length);
}

String String::lastPathComponent() const
{
    if (isEmpty())
        return String();
    int last = m_length - 1;
    // A trailing separator stays on the result; a text that is only "/" is returned whole.
    if (m_units[last] == separator)
        --last;
    int previousSeparator = lastIndexOf(units(), 0, last + 1, separator);
    return subString(previousSeparator + 1);
}

// The extension belongs to the last component: a "." in a folder's name ("my.photos/scan")
// is no extension of the file, and cutting there would make a sidecar path point into
// another folder.
String String::pathExtension() const
{
    int componentStart = lastIndexOf(units(), 0, m_length, separator) + 1;
    int mark = lastIndexOf(units(), componentStart, m_length, extensionMark);
    return mark < 0 ? String() : subString(mark + 1);
}

String String::withoutPathExtension() const
{
    int componentStart = lastIndexOf(units(), 0, m_length, separator) + 1;
    int mark = lastIndexOf(units(), componentStart, m_length, extensionMark);
    return mark < 0 ? *this : subString(0, mark);
}

} // namespace orvel
