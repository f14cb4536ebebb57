#include "base/frontend_events.h"

#include <memory>
#include <mutex>

#include <unicode/uchar.h>

#include "base/unicode.h"

namespace vantrel {
namespace {

std::mutex sink_mutex;
std::shared_ptr<const FrontendEventSink> current_sink;

bool is_letter_or_digit(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const auto category = u_charType(code);
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

}  // namespace

void set_frontend_event_sink(FrontendEventSink sink) {
    std::lock_guard guard(sink_mutex);
    current_sink = sink ? std::make_shared<const FrontendEventSink>(std::move(sink)) : nullptr;
}

bool check_event_name(std::string_view name) {
    if (name.empty() || !is_valid_utf8(name)) return false;
    for (std::size_t offset = 0; offset < name.size();) {
        const char32_t c = next_scalar(name, offset);
        if (c == '-' || c == '/' || c == ':' || c == '_') continue;
        if (!is_letter_or_digit(c)) return false;
    }
    return true;
}

void emit_frontend_event(std::string_view name, const Json& payload) {
    std::shared_ptr<const FrontendEventSink> sink;
    {
        std::lock_guard guard(sink_mutex);
        sink = current_sink;
    }
    if (!sink || !check_event_name(name)) return;
    std::string text;
    write_json_compact(payload, text);
    try {
        (*sink)(name, text);
    } catch (...) {
        // Delivery failures never reach the emitter.
    }
}

}  // namespace vantrel
