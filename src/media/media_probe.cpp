/*
 * Describes a media file by running ffprobe on it and reducing the JSON to an asset record.
 * probe_media_file resolves the path, turns away what is not a regular file, and passes the parsed
 * output with the path and size to asset_from_probe. That step settles the kind, checks the
 * duration and reads dimensions and frame rate from the first video stream. The field helpers fall
 * back to a default on missing or odd values, so the decision to fail is left to these two
 * functions.
 */
#include "media/media_probe.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/unicode.h"
#include "base/uuid.h"
#include "media/media_tool.h"

namespace vantrel::media {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 7> kImageExtensions = {"png", "jpg", "jpeg", "webp", "bmp", "tif", "tiff"};

// A whole text as a decimal floating-point number.
std::optional<double> parse_decimal(std::string_view text) {
    // from_chars takes no leading plus, so one is removed: "+1.5" gives 1.5, while "+-1" keeps its
    // plus and fails.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text, so "12s" is refused rather than read as 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool is_image_path(const fs::path& path) {
    std::string extension = path.extension().string();
    if (extension.empty()) return false;
    extension = to_lower_unicode(lossy_utf8(extension.substr(1)));
    for (std::string_view image : kImageExtensions) {
        if (extension == image) return true;
    }
    return false;
}

// format.duration as a number; 0 when it is missing, not a text or no number.
double probed_duration(const Json& probe) {
    const Json* format = json_member(probe, "format");
    const std::string* text = format ? json_string_member(*format, "duration") : nullptr;
    if (!text) return 0.0;
    return parse_decimal(*text).value_or(0.0);
}

std::uint64_t dimension(const Json& stream, std::string_view key) {
    const Json* value = json_member(stream, key);
    // A negative number, a fraction or a text counts as 0, the same as a missing field.
    return value && value->is_number_unsigned() ? value->get<std::uint64_t>() : 0u;
}

// Phones store portrait video as landscape frames with a display rotation.
bool turned_sideways(const Json& stream) {
    const Json* side_data = json_member(stream, "side_data_list");
    if (!side_data || !side_data->is_array()) return false;
    for (const Json& entry : *side_data) {
        const Json* rotation = json_member(entry, "rotation");
        if (!rotation || !rotation->is_number_integer()) continue;
        // Reducing an unsigned value first makes it fit the signed type.
        const std::int64_t angle = rotation->is_number_unsigned()
            ? static_cast<std::int64_t>(rotation->get<std::uint64_t>() % 360u)
            : rotation->get<std::int64_t>();
        // The first entry with a whole-number rotation decides. Angles of -90, 90 and 270 leave 90
        // and mean sideways; 0 and 180 leave 0.
        return std::llabs(angle) % 180 == 90;
    }
    return false;
}

double frame_rate(const Json* video) {
    const std::string* rate = video ? json_string_member(*video, "avg_frame_rate") : nullptr;
    if (!rate) return 30.0;
    const std::size_t slash = rate->find('/');
    if (slash == std::string::npos) return 30.0;
    const auto numerator = parse_decimal(std::string_view(*rate).substr(0, slash));
    const auto denominator = parse_decimal(std::string_view(*rate).substr(slash + 1));
    if (!numerator || !denominator) return 30.0;
    const double fps = *numerator / *denominator;
    // "30000/1001" gives about 29.97; "0/0" gives NaN and "25/0" infinity, and both become 30.
    return std::isfinite(fps) && fps > 0.0 ? fps : 30.0;
}

}  // namespace

Result<Json> asset_from_probe(const Json& probe, const fs::path& canonical, std::uint64_t size) {
    const Json* streams = TRY(require_array_field(probe, "streams"));
    const Json* video = nullptr;
    bool has_audio = false;
    for (const Json& stream : *streams) {
        if (!video && string_member_equals(stream, "codec_type", "video")) video = &stream;
        if (string_member_equals(stream, "codec_type", "audio")) has_audio = true;
    }
    std::string kind;
    // ffprobe reports a still picture as a video stream too, so the extension is tested first.
    if (is_image_path(canonical)) kind = "image";
    else if (video) kind = "video";
    else if (has_audio) kind = "audio";
    else return Error("不支持的素材类型");

    const double duration = probed_duration(probe);
    // The negated comparison makes NaN fail as well. An image is let through without a duration.
    if (kind != "image" && !(duration > 0.0)) return Error("无法读取素材时长");

    std::uint64_t width = video ? dimension(*video, "width") : 0u;
    std::uint64_t height = video ? dimension(*video, "height") : 0u;
    // A 1920 × 1080 stream turned by 90 degrees is recorded as 1080 × 1920.
    if (video && turned_sideways(*video)) std::swap(width, height);

    Json asset = Json::object();
    asset["id"] = new_uuid_v4();
    asset["kind"] = kind;
    asset["path"] = path_display(canonical);
    asset["name"] = path_display(canonical.filename());
    asset["duration"] = finite_or_null(duration);
    asset["width"] = width;
    asset["height"] = height;
    asset["fps"] = frame_rate(video);
    asset["hasAudio"] = has_audio;
    asset["size"] = size;
    return asset;
}

Task<Result<Json>> probe_media_file(fs::path path) {
    std::error_code error;
    // canonical fails for a path that does not exist and follows symbolic links, so the record
    // names the real file.
    const fs::path canonical = fs::canonical(path, error);
    if (error) co_return Error(error.message()).wrap("素材文件不存在");
    if (!fs::is_regular_file(canonical, error)) co_return Error("请选择文件");
    std::vector<std::string> args{"-v", "error", "-show_format", "-show_streams", "-of", "json", path_display(canonical)};
    auto probed = co_await run_media_tool("ffprobe", std::move(args));
    const std::string output = CO_TRY(std::move(probed));
    const Json probe = CO_TRY(parse_json(output));
    const std::uint64_t size = fs::file_size(canonical, error);
    if (error) co_return Error(error.message());
    co_return asset_from_probe(probe, canonical, size);
}

}  // namespace vantrel::media
