#pragma once
// A process-wide replaceable value: a hook through which a later library (or
// a test) supplies what an earlier one calls, or an override a test sets.
// Readers take a reference to the current value under the lock and use it
// outside, so a slow or re-entrant hook never holds the lock, and a value
// replaced meanwhile stays alive for the reader that took it.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace vantrel {

// Defined at namespace scope with constinit: it is ready before any
// static initialiser of another file could use it.
template <typename T>
class ProcessHook {
public:
    constexpr ProcessHook() = default;

    // Installs `value` for the rest of the process; an empty std::function
    // removes the hook instead.
    void set(T value) {
        set_current(is_empty(value) ? nullptr : std::make_shared<const T>(std::move(value)));
    }

    // Installs `value` unless one is set; false when one was.
    bool set_if_unset(T value) {
        auto installed = std::make_shared<const T>(std::move(value));
        const std::lock_guard lock(mutex_);
        if (current_) return false;
        current_ = std::move(installed);
        return true;
    }

    void reset() { set_current(nullptr); }

    // The current value; null when none is set.
    std::shared_ptr<const T> get() const {
        const std::lock_guard lock(mutex_);
        return current_;
    }

    // Calls the hook when one is set: whether it ran, or its result.
    template <typename... Args>
    auto call(Args&&... args) const {
        using R = std::invoke_result_t<const T&, Args...>;
        const auto hook = get();
        if constexpr (std::is_void_v<R>) {
            if (!hook) return false;
            (*hook)(std::forward<Args>(args)...);
            return true;
        } else {
            if (!hook) return std::optional<R>();
            return std::optional<R>((*hook)(std::forward<Args>(args)...));
        }
    }

private:
    static bool is_empty(const T& value) {
        if constexpr (std::is_constructible_v<bool, const T&>) return !static_cast<bool>(value);
        else return false;
    }

    // The replaced value is released outside the lock, with `value`.
    void set_current(std::shared_ptr<const T> value) {
        const std::lock_guard lock(mutex_);
        current_.swap(value);
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const T> current_;
};

}  // namespace vantrel
