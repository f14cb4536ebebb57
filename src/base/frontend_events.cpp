/*
 * Passes named events to a sink held in a process-wide hook. The sink and the name are checked
 * before the payload is turned into text, so an event that cannot be sent costs no serialising.
 */
#include "base/frontend_events.h"

#include <unicode/uchar.h>

#include "base/process_hook.h"
#include "base/unicode.h"

namespace vantrel {
namespace {

constinit ProcessHook<FrontendEventSink> event_sink;

bool is_letter_or_digit(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const auto category = u_charType(code);
    // Number categories are tested separately because most digits are not alphabetic in Unicode's
    // sense.
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

}  // namespace

void set_frontend_event_sink(FrontendEventSink sink) { event_sink.set(std::move(sink)); }

bool check_event_name(std::string_view name) {
    if (name.empty() || !is_valid_utf8(name)) return false;
    for (std::size_t offset = 0; offset < name.size();) {
        // This call moves the offset forward; the loop has no other step. The UTF-8 check above
        // has already ruled out malformed sequences.
        const char32_t c = next_scalar(name, offset);
        if (c == '-' || c == '/' || c == ':' || c == '_') continue;
        if (!is_letter_or_digit(c)) return false;
    }
    return true;
}

void emit_frontend_event(std::string_view name, const Json& payload) {
    const auto sink = event_sink.get();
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
