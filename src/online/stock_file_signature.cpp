/*
 * Two pure checks on a download: whether its extension is on a fixed list, and whether its opening
 * bytes fit that extension. Extensions are compared exactly, so "JPG" is refused. The signature
 * check needs a branch for each listed extension: one added to the list alone would be accepted
 * and then fail on its content.
 */
#include "online/stock_file_signature.h"

#include <array>

namespace vantrel::online {
namespace {

// The length is tested first because substr throws when the offset lies past the end; a head that
// is too short is simply no match.
bool has_at(std::string_view head, std::size_t offset, std::string_view bytes) {
    return head.size() >= offset + bytes.size() && head.substr(offset, bytes.size()) == bytes;
}

// The casts matter where char is signed: 0xFB would otherwise compare as a negative number.
bool is_mp3_start(std::string_view head) {
    if (has_at(head, 0, "ID3")) return true;
    // An MPEG audio frame begins with eleven set bits.
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
           static_cast<unsigned char>(head[1]) >= 0xE0;
}

bool is_aiff_start(std::string_view head) {
    return has_at(head, 0, "FORM") && has_at(head, 8, "AIF") && head.size() >= 12 &&
           (head[11] == 'C' || head[11] == 'F');
}

}  // namespace

bool is_accepted_stock_extension(std::string_view extension) {
    static constexpr std::array<std::string_view, 13> kAccepted = {"jpg", "jpeg", "png", "webp", "mp4",  "m4a", "webm",
                                                                  "mp3", "wav",  "flac", "ogg", "aiff", "aif"};
    for (const std::string_view accepted : kAccepted)
        if (accepted == extension) return true;
    return false;
}

bool matches_stock_signature(std::string_view extension, std::string_view head) {
    using namespace std::string_view_literals;
    if (extension == "jpg" || extension == "jpeg") return has_at(head, 0, "\xFF\xD8\xFF"sv);
    if (extension == "png") return has_at(head, 0, "\x89PNG\r\n\x1A\n"sv);
    // Bytes 4 to 7 hold the chunk's size and vary, so they are skipped; the name at 8 tells WebP
    // from WAVE.
    if (extension == "webp") return has_at(head, 0, "RIFF") && has_at(head, 8, "WEBP");
    if (extension == "mp4" || extension == "m4a") return has_at(head, 4, "ftyp");
    if (extension == "webm") return has_at(head, 0, "\x1A\x45\xDF\xA3"sv);
    if (extension == "mp3") return is_mp3_start(head);
    if (extension == "wav") return has_at(head, 0, "RIFF") && has_at(head, 8, "WAVE");
    if (extension == "flac") return has_at(head, 0, "fLaC");
    if (extension == "ogg") return has_at(head, 0, "OggS");
    if (extension == "aiff" || extension == "aif") return is_aiff_start(head);
    return false;
}

}  // namespace vantrel::online
