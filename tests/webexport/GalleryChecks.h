/*
 * Runs outside programs and reads an exported gallery back from disk, for tests that judge it by
 * its files. runCapturing starts a program, waits for it and leaves its output in a file, which
 * contentOf can then read. brokenReferences walks the gallery and turns each link into a path in
 * two steps, htmlDecoded before percentDecoded, because the attribute is escaped last when a page
 * is written. chromiumCommand gives the start of a command line, to which callers add switches and
 * the page before handing it to runCapturing.
 */
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orvel::gallery {

namespace fs = std::filesystem;

inline std::string contentOf(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file, so equal
    // contents alone do not prove that the files exist.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program with its arguments, no shell between, its output into `output` and its
// errors into `errors` (with the output when empty); its exit status, or -1 when it could not
// start.
inline int runCapturing(const std::vector<std::string>& arguments, const std::string& output,
    const std::string& errors = std::string())
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is opened first because the actions run in order: the dup2 below copies
    // whatever descriptor 1 is at that moment, and both streams then share one file offset.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors.empty())
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The tests run left to right, so waitpid is not reached with a child of 0, which would wait
    // for another process of the group. A child ended by a signal also gives -1.
    if (started != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

inline bool hasProgram(const std::string& name)
{
    // The name reaches the shell as $0, an argument and not part of the script, so characters
    // special to the shell have no effect in it.
    return runCapturing({ "sh", "-c", "command -v \"$0\"", name }, "/dev/null") == 0;
}

inline std::string percentDecoded(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign: in "%20" i is 0 and 2 < 3 holds, while a
        // trailing "%2" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

inline std::string htmlDecoded(std::string text)
{
    const std::pair<const char*, const char*> references[] = {
        { "&quot;", "\"" }, { "&#39;", "'" }, { "&lt;", "<" }, { "&gt;", ">" }, { "&amp;", "&" }
    };
    // &amp; comes last so that one level of escaping is undone: "&amp;lt;" ends as "&lt;", not
    // "<". Searching on from at + 1 keeps a new "&" from being read again.
    for (const auto& [reference, character] : references) {
        for (size_t at = text.find(reference); at != std::string::npos; at = text.find(reference, at + 1))
            text.replace(at, std::string(reference).size(), character);
    }
    return text;
}

// Every relative reference of every page and style sheet below `gallery` (href, src and CSS
// url()) that does not name a file inside the gallery; empty when all resolve. The files that
// are referenced go into `referenced` when given.
inline std::vector<std::string> brokenReferences(const fs::path& gallery, std::set<std::string>* referenced = nullptr)
{
    std::vector<std::string> broken;
    // The leading \s keeps attributes that merely end in these names, such as data-src, from
    // matching.
    const std::regex attribute(R"re(\s(?:href|src)="([^"]*)")re");
    const std::regex cssURL(R"re(url\(["']?([^"')]*)["']?\))re");
    fs::path root = fs::canonical(gallery);
    for (const auto& entry : fs::recursive_directory_iterator(gallery)) {
        std::string extension = entry.path().extension();
        if (extension != ".html" && extension != ".css")
            continue;
        std::string text = contentOf(entry.path());
        const std::regex& pattern = extension == ".css" ? cssURL : attribute;
        for (std::sregex_iterator match(text.begin(), text.end(), pattern), end; match != end; ++match) {
            std::string reference = htmlDecoded((*match)[1].str());
            if (reference.empty() || reference.rfind("https:", 0) == 0 || reference.rfind("http:", 0) == 0
                || reference.rfind("mailto:", 0) == 0)
                continue;
            std::string path = percentDecoded(reference.substr(0, reference.find_first_of("?#")));
            fs::path target = fs::weakly_canonical(entry.path().parent_path() / path);
            // Both paths are canonical, so ".." and symbolic links are resolved before the
            // comparison. The added "/" keeps a sibling such as "trip2" from counting as inside
            // "trip".
            bool inside = target.string().rfind(root.string() + "/", 0) == 0;
            if (!inside || !fs::is_regular_file(target))
                broken.push_back(entry.path().string() + " -> " + reference);
            else if (referenced)
                referenced->insert(target.string());
        }
    }
    return broken;
}

inline std::vector<std::string> pagesBelow(const fs::path& gallery)
{
    std::vector<std::string> pages;
    for (const auto& entry : fs::recursive_directory_iterator(gallery)) {
        if (entry.path().extension() == ".html")
            pages.push_back(entry.path().string());
    }
    return pages;
}

// Chromium without a window, a profile of its own and nothing of the network; --no-sandbox
// only where it must (as root).
inline std::vector<std::string> chromiumCommand(const std::string& profile, const std::string& language)
{
    std::vector<std::string> command { "chromium", "--headless=new", "--disable-gpu", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + profile, "--lang=" + language, "--accept-lang=" + language,
        "--enable-logging=stderr", "--v=0" };
    if (geteuid() == 0)
        command.push_back("--no-sandbox");
    return command;
}

} // namespace orvel::gallery
