#pragma once
// Errors as values: a `Result<T>` holds a value or an `Error`, which is one
// message text optionally wrapping the error that caused it.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vantrel {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}

    // The error of the operating system for `errno_value`, as strerror words it.
    static Error from_errno(int errno_value);
    static Error from_errno_with_context(int errno_value, std::string context);

    // This error's own text, without its causes. What the front end shows.
    const std::string& message() const noexcept { return message_; }
    const Error* cause() const noexcept { return cause_.get(); }

    // A new error with `message` whose cause is this error.
    Error wrap(std::string message) const&;
    Error wrap(std::string message) &&;

    // Every message of the chain, outermost first, joined with ": ".
    std::string full_text() const;
    // True when any message of the chain contains `needle`.
    bool chain_contains(std::string_view needle) const;

private:
    std::string message_;
    std::shared_ptr<const Error> cause_;
};

template <typename T>
class [[nodiscard]] Result {
public:
    using value_type = T;

    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}
    template <typename U>
        requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                 !std::is_same_v<std::decay_t<U>, Error> && !std::is_same_v<std::decay_t<U>, Result>)
    Result(U&& value) : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const& { return std::get<1>(state_); }
    Error&& error() && { return std::get<1>(std::move(state_)); }

    // Wraps the error with `message`; a value passes through.
    Result context(std::string message) && {
        if (ok()) return std::move(*this);
        return std::move(*this).error().wrap(std::move(message));
    }

    T value_or(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    using value_type = void;
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    void value() const {}
    const Error& error() const& { return *error_; }
    Error&& error() && { return std::move(*error_); }

    Result context(std::string message) && {
        if (ok()) return {};
        return std::move(*error_).wrap(std::move(message));
    }

private:
    std::optional<Error> error_;
};

inline Result<void> ok() { return {}; }

namespace detail {
template <typename T>
T take_value(Result<T>&& result) { return std::move(result).value(); }
inline void take_value(Result<void>&&) {}
[[noreturn]] void must_failed(const Error& error, const char* expression, const char* file, int line);
}  // namespace detail

}  // namespace vantrel

// TRY(expr): the value of a successful Result, or return its error from the
// enclosing function. CO_TRY is the same inside a coroutine.
#define VANTREL_CONCAT_INNER(a, b) a##b
#define VANTREL_CONCAT(a, b) VANTREL_CONCAT_INNER(a, b)

// Shared by TRY and CO_TRY: `leave` is the statement's return keyword.
#define VANTREL_TRY_WITH(leave, ...)                                          \
    ({                                                                        \
        auto VANTREL_CONCAT(try_result_, __LINE__) = (__VA_ARGS__);           \
        if (!VANTREL_CONCAT(try_result_, __LINE__).ok())                      \
            leave std::move(VANTREL_CONCAT(try_result_, __LINE__)).error();   \
        ::vantrel::detail::take_value(std::move(VANTREL_CONCAT(try_result_, __LINE__))); \
    })

#define TRY(...) VANTREL_TRY_WITH(return, __VA_ARGS__)
#define CO_TRY(...) VANTREL_TRY_WITH(co_return, __VA_ARGS__)

// MUST(expr): for what cannot fail unless the program is wrong.
#define MUST(...)                                                             \
    ({                                                                        \
        auto VANTREL_CONCAT(must_result_, __LINE__) = (__VA_ARGS__);          \
        if (!VANTREL_CONCAT(must_result_, __LINE__).ok())                     \
            ::vantrel::detail::must_failed(VANTREL_CONCAT(must_result_, __LINE__).error(), \
                                           #__VA_ARGS__, __FILE__, __LINE__); \
        ::vantrel::detail::take_value(std::move(VANTREL_CONCAT(must_result_, __LINE__))); \
    })
