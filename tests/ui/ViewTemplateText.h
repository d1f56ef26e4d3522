#pragma once

#include "core/Data.h"
#include "core/Object.h"
#include "ui/View.h"

#include <cstring>
#include <string>

namespace orvel::test {

// A compiled-style template of one top-level view of the given element: version 1, a
// 100 x 20 frame, the View fields at their defaults with string ID "probe", then the class's
// own fields as given (XML elements, one per line), then no sub-views.
inline std::string viewTemplate(const char* element, const std::string& ownFields)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n\n<";
    text += element;
    text += ">\n<integer>1</integer>\n"
            "<double>0.0</double>\n<double>0.0</double>\n<double>100.0</double>\n<double>20.0</double>\n"
            "<integer>0</integer>\n"
            "<integer>1</integer>\n<integer>0</integer>\n<integer>0</integer>\n"
            "<string></string>\n<string></string>\n<string></string>\n<string></string>\n"
            "<integer>0</integer>\n<integer>0</integer>\n<integer>0</integer>\n<string>probe</string>\n"
            "<integer>0</integer>\n<integer>0</integer>\n";
    text += ownFields;
    text += "<integer>0</integer>\n</";
    text += element;
    text += ">\n\n</OrvelStruct>\n";
    return text;
}

// Reads the one object of a template; null when it does not parse or is not a T.
template<typename T>
T* readTemplate(const std::string& xml)
{
    Data data(xml.c_str(), static_cast<long long>(xml.size()), false);
    data.setPosition(0, StreamFromStart);
    Object* object = data.readObject();
    auto* view = dynamic_cast<T*>(object);
    if (object && !view)
        deleteObject(object);
    return view;
}

// Writes the view in the given form and reads it back as a new object.
template<typename T>
T* roundTrip(const View* view, StreamMode mode)
{
    Data data;
    data.mode = mode;
    data.writeObject(view);
    data.setPosition(0, StreamFromStart);
    Object* object = data.readObject();
    auto* copy = dynamic_cast<T*>(object);
    if (object && !copy)
        deleteObject(object);
    return copy;
}

} // namespace orvel::test
