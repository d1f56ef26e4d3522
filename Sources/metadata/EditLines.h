#pragma once

#include "core/String.h"

#include <algorithm>
#include <string>

namespace orvel {

// The text form of an edit kept among a record's edits: one entry a line, its kind in the
// line's first character. Every kind of edit may carry its own mark and the mark of the edit
// it undoes.
class EditLines {
public:
    static constexpr char ownMark = '=';
    static constexpr char undoneMark = '~';

    static void append(std::string& text, char kind, const String& part)
    {
        text += kind;
        text += part.asCString();
        text += '\n';
    }
    // The two marks, each where it is not empty.
    static void appendMarks(std::string& text, const String& mark, const String& undoes)
    {
        if (!mark.isEmpty())
            append(text, ownMark, mark);
        if (!undoes.isEmpty())
            append(text, undoneMark, undoes);
    }
    // `take(kind, part)` for each line that is not empty, in order.
    template<typename Take>
    static void read(const String& text, Take&& take)
    {
        std::string utf8 = text.asCString();
        size_t start = 0;
        while (start < utf8.size()) {
            size_t end = std::min(utf8.find('\n', start), utf8.size());
            if (end > start)
                take(utf8[start], String(utf8.substr(start + 1, end - start - 1).c_str()));
            start = end + 1;
        }
    }
    // Takes a line of one of the two marks; false for a line of another kind.
    static bool takeMark(char kind, const String& part, String& mark, String& undoes)
    {
        if (kind == ownMark)
            mark = part;
        else if (kind == undoneMark)
            undoes = part;
        else
            return false;
        return true;
    }
};

} // namespace orvel
