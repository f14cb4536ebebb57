#pragma once
// settings.json of the data directory: a flat object whose keys are all
// optional. Written by the desktop shell's settings save; read here.

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace vantrel::store {

// The parsed document, whatever its type; an empty object on any failure.
Json read_settings();

// The text under `key` when the document is an object and the value a text.
std::optional<std::string> settings_text(std::string_view key);

}  // namespace vantrel::store
