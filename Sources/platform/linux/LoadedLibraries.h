#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace orvel {

// Shared libraries opened where they are first needed rather than at the program's start,
// and the functions taken from them. The libraries stay loaded for the rest of the run: what
// they made may outlive any caller.
//
//     LoadedLibraries libraries("GTK", { "libgtk-3.so.0", "libgdk-3.so.0" }, RTLD_NOW | RTLD_GLOBAL);
//     void* init = libraries.find("gtk_init_check");   // null, and `problem()` tells why
class LoadedLibraries {
public:
    // `owner` names the libraries in the problems; `mode` is dlopen's.
    LoadedLibraries(const char* owner, std::initializer_list<const char*> names, int mode);

    // Every library could be opened.
    bool opened() const { return m_handles.size() == m_names.size(); }
    // The function of that name in the first library that has it; null when none does.
    void* find(const char* name);
    // `function` set to the one of that name; false when no library has it.
    template<typename Function>
    bool take(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(find(name));
        return function != nullptr;
    }
    // Empty while every library opened and every function asked for was found; the first
    // failure otherwise.
    const std::string& problem() const { return m_problem; }

private:
    std::string m_owner;
    std::vector<const char*> m_names;
    std::vector<void*> m_handles;
    std::string m_problem;
};

} // namespace orvel
