/*
 * Builds and walks chains of errors, where each wrap puts the previous error behind a new outer
 * message. Causes are held as shared constants, so copies of an error share them instead of
 * duplicating the chain.
 */
#include "base/result.h"

#include <cstdio>
#include <cstring>

namespace vantrel {

Error Error::from_errno(int errno_value) {
    return Error(std::strerror(errno_value));
}

Error Error::from_errno_with_context(int errno_value, std::string context) {
    return from_errno(errno_value).wrap(std::move(context));
}

Error Error::wrap(std::string message) const& {
    Error outer(std::move(message));
    // Copies only this message and the pointer to its cause; the deeper chain is shared.
    outer.cause_ = std::make_shared<const Error>(*this);
    return outer;
}

Error Error::wrap(std::string message) && {
    Error outer(std::move(message));
    outer.cause_ = std::make_shared<const Error>(std::move(*this));
    return outer;
}

std::string Error::full_text() const {
    // The own message goes in first, so the loop starts at the first cause: "load" wrapping
    // "denied" gives "load: denied".
    std::string text = message_;
    for (const Error* link = cause(); link; link = link->cause()) {
        text += ": ";
        text += link->message();
    }
    return text;
}

bool Error::chain_contains(std::string_view needle) const {
    for (const Error* link = this; link; link = link->cause())
        if (link->message().find(needle) != std::string::npos) return true;
    return false;
}

namespace detail {
void must_failed(const Error& error, const char* expression, const char* file, int line) {
    std::fprintf(stderr, "MUST(%s) failed at %s:%d: %s\n", expression, file, line, error.full_text().c_str());
    std::abort();
}
}  // namespace detail

}  // namespace vantrel
