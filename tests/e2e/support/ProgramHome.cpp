/*
 * Makes a temporary home folder for one test, with the subfolders and the preferences file the
 * program finds at its start, and removes it all when the object goes.
 */
#include "e2e/support/ProgramHome.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

std::string offlinePreferences(const std::string& moreEntries = {})
{
    // The extra entries go in before the closing tag of the dictionary, so they must be whole key
    // and value pairs.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<OrvelStruct version="1.0">

<dictionary>
	<key>UpdateServerAddress</key>
	<string></string>
	<key>CrashServerAddress</key>
	<string></string>
)" + moreEntries
        + R"(</dictionary>

</OrvelStruct>
)";
}

} // namespace

ProgramHome::ProgramHome()
{
    // mkdtemp needs the six X at the end and writes the name it chose over them, in the string
    // itself.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillframe-e2e-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a home folder");
    m_path = pattern;
    std::filesystem::create_directories(dataFolder());
    std::filesystem::create_directories(configHome());
    std::filesystem::create_directories(runtimeFolder());
    std::filesystem::permissions(runtimeFolder(), std::filesystem::perms::owner_all);
    std::ofstream(preferencesFile()) << offlinePreferences();
}

void ProgramHome::chooseLanguage(const std::string& code)
{
    // The whole file is written anew, so settings saved by an earlier run are lost.
    std::ofstream(preferencesFile()) << offlinePreferences("\t<key>LANGUAGE</key>\n\t<string>" + code + "</string>\n");
}

ProgramHome::~ProgramHome()
{
    // With an error code the removal cannot throw on a file system error, which in a destructor
    // would end the test process.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string ProgramHome::readFile(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty string, not an exception.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

} // namespace e2e
