#pragma once
// The six cover templates built into the program: a catalogue row (name,
// category, drawing style, texts, background) combined with the typography
// preset of its drawing style. Both are data the program carries
// (templates/builtin-cover-templates.json).

#include "base/json.h"

namespace vantrel::cover {

// A fresh array of {id, name, kind "builtin", category, cover}, in catalogue
// order. The covers are data of the program and are not validated.
Json builtin_cover_templates();

}  // namespace vantrel::cover
