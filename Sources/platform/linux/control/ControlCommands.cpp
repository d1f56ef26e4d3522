/*
 * Keeps a map from command name to handler and wraps a handler's result, or an error that run
 * catches, into one JSON answer, so a handler only returns or throws.
 */
#include "platform/linux/control/ControlCommands.h"

#include <map>

namespace orvel {

namespace {

std::map<std::string, ControlCommands::Handler>& handlers()
{
    // Built on the first call, so add works even while other static objects are still being
    // initialised.
    static std::map<std::string, ControlCommands::Handler> all;
    return all;
}

nlohmann::json failure(const std::string& error) { return { { "ok", false }, { "error", error } }; }

} // namespace

void ControlCommands::add(const std::string& name, Handler handler) { handlers()[name] = std::move(handler); }

nlohmann::json ControlCommands::run(const nlohmann::json& request)
{
    if (!request.is_object())
        return failure("a request is a JSON object");
    // Declared outside the try so that the json catch below can put the command's name before the
    // library's message.
    std::string name;
    try {
        name = controlField<std::string>(request, "command");
        auto found = handlers().find(name);
        if (found == handlers().end())
            return failure("unknown command \"" + name + "\"");
        return { { "ok", true }, { "result", found->second(request) } };
    } catch (const ControlError& error) {
        return failure(error.what());
    } catch (const nlohmann::json::exception& error) {
        return failure(name + ": " + error.what());
    }
}

std::vector<std::string> ControlCommands::names()
{
    std::vector<std::string> all;
    for (const auto& [name, handler] : handlers())
        all.push_back(name);
    return all;
}

} // namespace orvel
