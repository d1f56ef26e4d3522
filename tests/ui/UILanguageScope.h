#pragma once

#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/Language.h"

#include <cstdlib>

namespace orvel::test {

// A preference store in a temporary home, so that a test can choose the UI language that
// texts kept per language are shown in.
class UILanguageScope {
public:
    UILanguageScope()
    {
        setenv("HOME", m_home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
    }
    ~UILanguageScope() { Preferences::cleanup(); }

    UILanguageScope(const UILanguageScope&) = delete;
    UILanguageScope& operator=(const UILanguageScope&) = delete;

    void use(orvel_Language language) { setDefaultLanguage(language); }

private:
    TemporaryFolder m_home;
};

} // namespace orvel::test
