/*
 * Makes one half-transparent image per caption and a concat list that shows each for as long as
 * its caption lasts, and returns the path of that list.
 */
#include "tests/support/caption_pictures.h"

#include <string>

#include "tests/support/media_files.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace fs = std::filesystem;

Result<std::optional<fs::path>> draw_test_captions(const Json& timeline, const fs::path& folder) {
    const Json* captions = json_member(timeline, "captions");
    // A missing or non-array "captions" counts as none too, and then the folder is not created.
    if (!captions || !captions->is_array() || captions->empty()) return std::optional<fs::path>();
    fs::create_directories(folder);
    std::string list = "ffconcat version 1.0\n";
    for (std::size_t i = 0; i < captions->size(); ++i) {
        const fs::path picture = folder / ("caption-" + std::to_string(i) + ".png");
        make_image(picture, "color=c=white@0.5:s=64x16,format=rgba");
        // Only the length is kept, not the start: captions at 1.0 to 2.5 and 4.0 to 5.0 become
        // durations of 1.5 and 1.0, back to back.
        const double length = (*captions)[i]["end"].get<double>() - (*captions)[i]["start"].get<double>();
        list += "file '" + picture.string() + "'\nduration " + std::to_string(length) + "\n";
    }
    write_text(folder / "captions.ffconcat", list);
    return std::optional<fs::path>(folder / "captions.ffconcat");
}

}  // namespace vantrel::testing
