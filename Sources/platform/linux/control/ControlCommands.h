#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>

namespace orvel {

// A request the command cannot carry out: answered as {"ok":false,"error":what}.
struct ControlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The commands of the control channel by name. Each layer adds its own: the host its events,
// panels and windows, the application its queries. Main thread.
class ControlCommands {
public:
    // The request's JSON object in, the result out; throws ControlError for a bad request.
    using Handler = std::function<nlohmann::json(const nlohmann::json& request)>;

    // A later command of the same name replaces the earlier one.
    static void add(const std::string& name, Handler);
    // Runs the request's "command": {"ok":true,"result":...} or {"ok":false,"error":...}.
    static nlohmann::json run(const nlohmann::json& request);
    // Every command's name, sorted.
    static std::vector<std::string> names();
};

// A request's field, or a ControlError naming it when it is missing or of another type.
template<typename T>
T controlField(const nlohmann::json& request, const char* name)
{
    auto found = request.find(name);
    if (found == request.end())
        throw ControlError(std::string("missing \"") + name + "\"");
    try {
        return found->get<T>();
    } catch (const nlohmann::json::exception&) {
        throw ControlError(std::string("\"") + name + "\" has the wrong type");
    }
}

// The field, or the fallback when the request lacks it.
template<typename T>
T controlField(const nlohmann::json& request, const char* name, T fallback)
{
    if (!request.contains(name))
        return fallback;
    return controlField<T>(request, name);
}

} // namespace orvel
