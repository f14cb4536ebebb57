#pragma once
// The FFmpeg argument list that renders a project's timeline: one input per
// visible clip over a black canvas and a silent track, one filter graph that
// places and mixes them, burnt-in caption pictures, and the output settings.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::media {

// Where the picture is drawn on a black canvas: only in the stretches that
// need one (gaps, pictures smaller than the canvas or transparent, several
// clips at once, fades), or everywhere, which draws the same picture more
// slowly and serves as the reference for it.
enum class CanvasUse { where_needed, everywhere };

// A pure function of the document: nothing is run, read or written. The
// argument after "-filter_complex" is the whole graph, the first "-map" names
// the final picture, the second "[audio]", and the output is the last one.
Result<std::vector<std::string>> build_export_command(const Json& document, std::string_view encoder,
                                                      std::string_view output,
                                                      const std::optional<std::filesystem::path>& caption_concat,
                                                      CanvasUse canvas_use = CanvasUse::where_needed);

// Index of the first argument exactly "-filter_complex", or none.
std::optional<std::size_t> find_filter_complex_arg(const std::vector<std::string>& args);
// Index of the first argument exactly "-map", or none.
std::optional<std::size_t> position_of_map_arg(const std::vector<std::string>& args);

}  // namespace vantrel::media
