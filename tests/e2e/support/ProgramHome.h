#pragma once

#include <filesystem>
#include <string>

namespace e2e {

// A fresh home folder for the program under test, with its own data and settings folders
// (XDG), kept across the program's restarts within one test and removed after it. The
// settings start with the update and crash-report hosts empty, so the program never goes to
// the network.
class ProgramHome {
public:
    ProgramHome();
    ~ProgramHome();

    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path dataHome() const { return m_path / "data"; }
    std::filesystem::path configHome() const { return m_path / "config"; }
    // Where the program keeps its settings, catalogues and journal.
    std::filesystem::path dataFolder() const { return dataHome() / "Tessaly"; }
    std::filesystem::path preferencesFile() const { return dataFolder() / "QuillframePrefs.xml"; }
    // Present while the program runs; gone after a proper end.
    std::filesystem::path runningMarker() const { return dataFolder() / "QuillframeIntrospectRunning.log"; }
    std::filesystem::path controlSocket() const { return m_path / "control.sock"; }
    // The session's own runtime folder (XDG_RUNTIME_DIR), private to the user.
    std::filesystem::path runtimeFolder() const { return m_path / "runtime"; }

    static std::string readFile(const std::filesystem::path&);
    // Settings as at the start, with the program's language ("en", "fr", "de") chosen; the
    // program reads it when it starts.
    void chooseLanguage(const std::string& code);

private:
    std::filesystem::path m_path;
};

} // namespace e2e
