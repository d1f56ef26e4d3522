#pragma once

#include "core/Object.h"
#include "core/String.h"

namespace orvel {

// A named arrangement of the working area: the name shown in the workspace list and the View
// menu, and the layout dictionary the workspace view writes and reads.
class Workspace : public Object {
public:
    Workspace() = default;
    ~Workspace() override;

    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // The layout of a text in the framework's XML form; a text that does not parse leaves the
    // workspace without layout.
    void createDataFromXML(const String& xml);

    String name() const { return m_name; }
    void setName(const String& name) { m_name = name; }
    // Not retained for the caller; null when the workspace has none.
    Object* layout() const { return m_layout; }
    // The workspace holds one reference on its layout and drops the one it held before.
    void setLayout(Object* layout);

    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("WRSP"); }

private:
    String m_name;
    Object* m_layout { nullptr };
};

// Registered under "workspace": workspaces are stored by WorkspaceManager as name and layout,
// never through their own serialisation, so the factory makes empty ones.
class WorkspaceFactory : public ObjectTypeFactory {
public:
    WorkspaceFactory();
    Object* newObject() override;
};

} // namespace orvel
