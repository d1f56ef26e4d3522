/*
 * Keeps a workspace's name and a counted reference on its layout, builds that layout from XML text
 * read through a Data stream, and registers the factory through a static object.
 */
#include "browser/Workspace.h"

#include "core/Data.h"

namespace orvel {

WorkspaceFactory::WorkspaceFactory()
    : ObjectTypeFactory("workspace", Workspace::classTypeAsID())
{
}

Object* WorkspaceFactory::newObject() { return new Workspace; }

namespace {

WorkspaceFactory theWorkspaceFactory;

} // namespace

Workspace::~Workspace()
{
    if (m_layout)
        m_layout->release();
}

void Workspace::setLayout(Object* layout)
{
    if (layout == m_layout)
        return;
    // Retained before the old layout is released, in case the old one holds the only other
    // reference to it.
    if (layout)
        layout->retain();
    if (m_layout)
        m_layout->release();
    m_layout = layout;
}

void Workspace::createDataFromXML(const String& xml)
{
    std::string bytes = xml.asCString();
    Data data;
    data.assign(bytes.data(), (long long)bytes.size());
    data.setPosition(0, StreamFromStart);
    // A null result goes through setLayout too, so an earlier layout is dropped.
    Object* layout = data.readObject();
    setLayout(layout);
}

String Workspace::asString() const { return m_name; }

String Workspace::classTypeAsString() { return "workspace"; }

String Workspace::typeAsString() const { return classTypeAsString(); }

ObjectTypeID Workspace::typeAsID() const { return classTypeAsID(); }

} // namespace orvel
