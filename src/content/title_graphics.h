#pragma once
// Still titles: one line of text on a dark rounded band, drawn on a
// transparent picture of the canvas size and added to the project as an
// image asset in its "generated" folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::content {

struct TitleLayout {
    double width = 0;
    double height = 0;
    double font_size = 0;
    double centre_y = 0;  // of band and text
    std::string_view colour;
};

// Nothing for a template name other than "title", "lower-third", "emphasis".
std::optional<TitleLayout> title_layout(std::string_view template_name, std::string_view text, double width,
                                        double height);

// The title's SVG document with the text's baseline at `baseline_y`.
std::string title_graphic_svg(const TitleLayout& layout, std::string_view text, double baseline_y);

// Renders the title into the project and appends its asset; returns
// {project, asset}. A refused store transaction removes the picture again.
Result<Json> create_graphic(std::string_view project_id, std::uint64_t expected_revision,
                            std::string_view template_name, std::string_view text);

}  // namespace vantrel::content
