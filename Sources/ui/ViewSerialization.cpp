#include "core/Data.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "core/XMLMarkup.h"
#include "ui/View.h"
#include "ui/ViewTemplateTypes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace orvel {

namespace {

constexpr int currentVersion = 1;

// The fewest bytes a nested sub-view takes in either form: its type code, frame, flags and
// sub-view count in the binary form, which the XML form always exceeds. A count that
// promises more sub-views than the input can hold is damage, not a reason to allocate.
constexpr long long minimumSubViewBytes = 4 + 4 * 4 + 4 + 4;
constexpr long long minimumTypeCodeBytes = 4;
// Far beyond any screen, and small enough that sizes and centres stay exact in a float.
constexpr double maximumStoredCoordinate = 1 << 24;

std::string elementLine(const String& name, bool closing)
{
    return std::string(closing ? "</" : "<") + name.asCString() + ">\n";
}

bool expectCount(Stream& stream, int count, long long bytesEach)
{
    if (count < 0) {
        stream.markFailed();
        return false;
    }
    return stream.expectBytes(count * bytesEach);
}

// Builds the template and hands its root over, or null when it yields no view.
View* readTemplateRoot(const char* xml)
{
    if (!xml)
        return nullptr;
    Data data(xml, static_cast<long long>(std::strlen(xml)), false);
    data.setPosition(0, StreamFromStart);
    data.setReadableTypes(&viewTemplateTypes());
    Object* object = data.readObject();
    if (!object) {
        if (!data.refusedTypeError().isEmpty())
            fprintf(stderr, "View template: %s\n", data.refusedTypeError().asCString().c_str());
        return nullptr;
    }
    auto* root = dynamic_cast<View*>(object);
    if (!root)
        deleteObject(object);
    return root;
}

} // namespace

String View::classTypeAsString()
{
    return "view";
}

String View::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID View::typeAsID() const
{
    return classTypeAsID();
}

void View::serialize(Stream& stream) const
{
    bool xml = stream.mode == StreamModeXML;
    if (xml) {
        writeXMLLine(stream, elementLine(typeAsString(), false));
        ++stream.xmlDepth;
    }
    {
        ReadLockHold structHold(structLock());
        stream << currentVersion;
        serializeViewPosition(stream, currentVersion);
        serializeView(stream, currentVersion);
        serializeSubViewList(stream, currentVersion);
    }
    if (xml) {
        --stream.xmlDepth;
        writeXMLLine(stream, elementLine(typeAsString(), true));
    }
}

void View::deserialize(Stream& stream)
{
    deleteAllSubViews();
    bool xml = stream.mode == StreamModeXML;
    if (xml)
        stream.findNextXMLBlockType(true);
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        int version = 0;
        stream >> version;
        deserializeViewPosition(stream, version);
        deserializeView(stream, version);
        deserializeSubViews(stream, version);
    }
    // The closing tag, so that a container reading several views finds the next one.
    if (xml && !stream.hasFailed()) {
        String closing(String("/"), typeAsString());
        if (stream.findNextXMLBlockType(false) == closing)
            stream.findNextXMLBlockType(true);
    }
}

void View::serializeViewPosition(Stream& stream, int) const
{
    Rectangle r = frame();
    stream << r.left << r.top << r.right << r.bottom << m_frameFlags.load();
}

void View::deserializeViewPosition(Stream& stream, int)
{
    Rectangle r;
    stream >> r.left >> r.top >> r.right >> r.bottom;
    if (stream.hasFailed() || !stream.expectFinite({ r.left, r.top, r.right, r.bottom }, maximumStoredCoordinate))
        return;
    setFrame(r);
    // Stored as they are: a centred view is centred at its superview's next resize.
    int flags = 0;
    stream >> flags;
    m_frameFlags = flags;
}

void View::serializeView(Stream& stream, int) const
{
    ReadLockHold hold(m_viewLock);
    stream << m_visible.load() << m_tabStop << m_dragAndDropLocal;
    for (const String& text : m_tooltips)
        stream << text;
    stream << m_tooltipLocalized << m_tooltipTransparent << m_tag << m_stringID;
    stream << int(m_dropAcceptedTypes.size());
    for (ObjectTypeID type : m_dropAcceptedTypes)
        stream << static_cast<unsigned int>(type);
    stream << static_cast<unsigned int>(m_viewFlags);
}

void View::deserializeView(Stream& stream, int version)
{
    WriteLockHold hold(m_viewLock);
    bool visible = true;
    stream >> visible >> m_tabStop >> m_dragAndDropLocal;
    m_visible = visible;
    if (version >= 1) {
        for (String& text : m_tooltips)
            stream >> text;
        stream >> m_tooltipLocalized;
    } else {
        for (String& text : m_tooltips)
            text = String();
        stream >> m_tooltips[0];
        m_tooltipLocalized = false;
    }
    stream >> m_tooltipTransparent >> m_tag >> m_stringID;
    m_dropAcceptedTypes.clear();
    int count = 0;
    stream >> count;
    if (stream.hasFailed() || !expectCount(stream, count, minimumTypeCodeBytes))
        return;
    for (int i = 0; i < count && !stream.hasFailed(); ++i) {
        unsigned int type = 0;
        stream >> type;
        m_dropAcceptedTypes.insert(type);
    }
    unsigned int flags = 0;
    stream >> flags;
    m_viewFlags = flags;
}

void View::serializeSubViewList(Stream& stream, int version) const
{
    bool xml = stream.mode == StreamModeXML;
    stream << int(m_subViews.size());
    for (const View* sub : m_subViews) {
        if (xml)
            ++stream.xmlDepth;
        stream << static_cast<unsigned int>(sub->typeAsID());
        sub->serializeViewPosition(stream, version);
        sub->serializeSubViewList(stream, version);
        sub->serializeView(stream, version);
        if (xml)
            --stream.xmlDepth;
    }
}

void View::deserializeSubViews(Stream& stream, int version)
{
    Stream::ReadNesting nesting(stream);
    if (!nesting)
        return;
    int count = 0;
    stream >> count;
    if (stream.hasFailed() || !expectCount(stream, count, minimumSubViewBytes))
        return;
    for (int i = 0; i < count && !stream.hasFailed(); ++i)
        readSubView(stream, version);
}

// Without a class the length of what follows is unknown, and a class that is not a view
// cannot be linked: both end the reading as damage rather than build a broken tree.
void View::readSubView(Stream& stream, int version)
{
    unsigned int type = 0;
    stream >> type;
    if (stream.hasFailed())
        return;
    Object* object = stream.newReadableObject(ObjectTypeID(type));
    auto* sub = dynamic_cast<View*>(object);
    if (!sub) {
        deleteObject(object);
        stream.markFailed();
        return;
    }
    sub->deserializeViewPosition(stream, version);
    sub->deserializeSubViews(stream, version);
    sub->deserializeView(stream, version);
    if (stream.hasFailed()) {
        deleteObject(sub);
        return;
    }
    sub->link(this);
}

void View::viewsFromXMLString(const char* xml, List& out)
{
    View* root = readTemplateRoot(xml);
    if (!root)
        return;
    root->retain();
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        for (View* sub : root->m_subViews)
            out.add(sub);
        // Taken out of the root now rather than when the deletion thread gets to the root,
        // which would otherwise unlink them under the caller's feet.
        root->deleteAllSubViews();
    }
    root->release();
}

void View::linkViewsFromXMLString(const char* xml)
{
    View* root = readTemplateRoot(xml);
    if (!root)
        return;
    root->retain();
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        // Linking takes each view out of the root's list.
        while (!root->m_subViews.empty())
            root->m_subViews.front()->link(this);
    }
    root->release();
    refresh(false);
}

View* View::findSubViewWithStringIDRefNoLock(const String& id)
{
    if (stringID() == id)
        return this;
    for (View* sub : m_subViews) {
        if (View* found = sub->findSubViewWithStringIDRefNoLock(id))
            return found;
    }
    return nullptr;
}

View* View::findSubViewWithStringID(const String& id)
{
    ReadLockHold structHold(structLock());
    View* found = findSubViewWithStringIDRefNoLock(id);
    if (found)
        found->retain();
    return found;
}

void View::findAllSubViewsWithStringID(const String& id, std::vector<View*>& out)
{
    ReadLockHold structHold(structLock());
    for (View* sub : m_subViews) {
        if (sub->stringID() == id) {
            sub->retain();
            out.push_back(sub);
        }
        sub->findAllSubViewsWithStringID(id, out);
    }
}

void View::dumpStruct(int depth)
{
    ReadLockHold structHold(structLock());
    for (View* sub : m_subViews) {
        for (int i = 0; i < depth; ++i)
            std::fputc('\t', stdout);
        std::printf("%s (%s)\n", sub->typeAsString().asCString().c_str(), sub->stringID().asCString().c_str());
        sub->dumpStruct(depth + 1);
    }
}

} // namespace orvel
