#pragma once

#include <type_traits>

namespace orvel {

// A function of a loaded library's type that does nothing and fails: `error` where it answers
// a signed integer, false, zero or null otherwise. It stands in for the library's own when the
// library cannot be loaded, so that its callers take their failure path.
template<typename Function, int error = 0>
struct FailingFunction;

template<typename Result>
Result failingResult(int error)
{
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_integral_v<Result> && std::is_signed_v<Result>)
        return Result(error);
    else
        return Result {};
}

template<typename Result, typename... Arguments, int error>
struct FailingFunction<Result (*)(Arguments...), error> {
    static Result call(Arguments...) { return failingResult<Result>(error); }
};

template<typename Result, typename... Arguments, int error>
struct FailingFunction<Result (*)(Arguments..., ...), error> {
    static Result call(Arguments..., ...) { return failingResult<Result>(error); }
};

} // namespace orvel
