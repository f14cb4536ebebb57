/*
 * Feeds hand-made answer items of five stock media services through map_provider_item and checks
 * the candidate record or the error message that comes back. Builder functions give a complete
 * item per provider and kind. One test maps these unchanged and compares the whole record as text;
 * the next edits a fresh copy for each case and looks at selected members or the message. The
 * choice among Pexels video files is covered both through the mapping and directly on
 * pick_pexels_video_file, so a change to that rule touches two tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/url/parse.hpp>

#include "base/json.h"
#include "online/pexels_video_file.h"
#include "online/provider_item_mapping.h"

namespace vantrel::testing {
namespace {

using online::map_provider_item;
using online::StockCredentials;

Json parsed(const char* text) { return MUST(parse_json(text)); }

// One answer item per provider and branch, as the services send them.
Json openverse_image() {
    // Meets every condition that the variations below break one at a time: source wikimedia,
    // licence cc0 and a supported file type. It brings its own attribution, which is taken over as
    // it stands and not built from the author.
    return parsed(R"({"id":"ov-1","title":"Sea","creator":"Ann","source":"wikimedia","license":"cc0",
        "filetype":"jpg","foreign_landing_url":"https://commons.wikimedia.org/wiki/File:Sea.jpg",
        "thumbnail":"https://api.openverse.org/v1/images/ov-1/thumb/",
        "url":"https://upload.wikimedia.org/wikipedia/commons/a/a1/Sea.jpg",
        "license_url":"https://creativecommons.org/publicdomain/zero/1.0/deed.en",
        "attribution":"Sea by Ann, CC0","width":4000,"height":3000})");
}

Json pexels_photo() {
    // The id is a number here and becomes the text "12345" in the record. The original's address
    // ends in .jpeg while the record says "jpg", so the extension is not copied from the address.
    return parsed(R"({"id":12345,"width":4000,"height":3000,"url":"https://www.pexels.com/photo/sea-12345/",
        "photographer":"Bo","alt":"Sea at dusk","src":{"original":"https://images.pexels.com/photos/12345/a.jpeg",
        "medium":"https://images.pexels.com/photos/12345/a.jpeg?h=350"}})");
}

Json pexels_video() {
    // The widest file comes first and lies on another host, so taking the first or the widest
    // would show at once. The expected choice is the 1920 one in the middle.
    return parsed(R"({"id":777,"width":3840,"height":2160,"duration":12,"url":"https://www.pexels.com/video/777/",
        "image":"https://images.pexels.com/videos/777/p.jpg","user":{"name":"Cy"},"video_files":[
        {"file_type":"video/mp4","width":3840,"link":"https://player.vimeo.com/external/777.uhd.mp4"},
        {"file_type":"video/mp4","width":1920,"link":"https://videos.pexels.com/video-files/777/hd.mp4"},
        {"file_type":"video/mp4","width":1280,"link":"https://videos.pexels.com/video-files/777/sd.mp4"}]})");
}

Json pixabay_image() {
    // Has neither title nor size: the tags serve as title, and width and height become null in the
    // record.
    return parsed(R"({"id":42,"pageURL":"https://pixabay.com/photos/sea-42/","tags":"sea, sky",
        "previewURL":"https://cdn.pixabay.com/photo/42_150.jpg","largeImageURL":"https://pixabay.com/get/42_1280.jpg",
        "user":"Di"})");
}

Json pixabay_video() {
    // All four sizes are present and medium is the one expected, although large is listed before
    // it. Just medium has a thumbnail, which becomes the preview. The variations remove sizes to
    // show the order after it: small, and tiny when nothing else is left.
    return parsed(R"({"id":43,"pageURL":"https://pixabay.com/videos/rain-43/","tags":"rain","duration":30,
        "user":"Ed","videos":{
        "large":{"url":"https://cdn.pixabay.com/video/43_large.mp4","width":1920},
        "medium":{"url":"https://cdn.pixabay.com/video/43_medium.mp4","thumbnail":"https://cdn.pixabay.com/video/43.jpg"},
        "small":{"url":"https://cdn.pixabay.com/video/43_small.mp4"},
        "tiny":{"url":"https://cdn.pixabay.com/video/43_tiny.mp4"}}})");
}

Json unsplash_photo() {
    // The raw address already has a query and the page has none, so the record shows both ways of
    // adding parameters: "&fm=jpg" after "?ixid=abc" on the file, but "?utm_source=..." on the
    // page.
    return parsed(R"({"id":"u-1","width":5000,"height":3000,"description":"Misty hills",
        "alt_description":"green hills","urls":{"raw":"https://images.unsplash.com/photo-1?ixid=abc",
        "small":"https://images.unsplash.com/photo-1?w=400"},"links":{"html":"https://unsplash.com/photos/u-1",
        "download_location":"https://api.unsplash.com/photos/u-1/download?ixid=abc"},
        "user":{"name":"Fay","links":{"html":"https://unsplash.com/@fay"}}})");
}

Json freesound_sound() {
    // The original is a FLAC while the preview is an MP3. The record's extension follows the
    // original's type, and its download address is built from the id, since the item has none.
    return parsed(R"({"id":9001,"name":"Rain loop","username":"gus","url":"https://freesound.org/people/gus/sounds/9001/",
        "license":"http://creativecommons.org/licenses/by/4.0/","type":"flac","duration":8.5,
        "previews":{"preview-hq-mp3":"https://cdn.freesound.org/previews/9/9001-hq.mp3"}})");
}

// The last field stays empty. For Freesound this means that originals are not available, which the
// first table expects as "originalAvailable":false.
StockCredentials credentials(const char* provider) { return {provider, "key", ""}; }

TEST(ProviderItemMapping, MapsEachProvidersItemIntoTheCandidateRecord) {
    struct Case {
        const char* provider;
        const char* kind;
        Json item;
        const char* candidate;
    };
    // The records are compared as text, so the order of members is part of what is checked.
    // authorPage and tracking appear for Unsplash alone, just before attributionRequired. The
    // Freesound row asks for "music" and expects the kind "audio": the record does not simply
    // repeat the kind it was asked for.
    const Case cases[] = {
        {"openverse", "image", openverse_image(),
         R"({"provider":"openverse","providerAssetId":"ov-1","kind":"image","title":"Sea","author":"Ann",)"
         R"("sourcePage":"https://commons.wikimedia.org/wiki/File:Sea.jpg",)"
         R"("previewUrl":"https://api.openverse.org/v1/images/ov-1/thumb/","previewKind":"image",)"
         R"("licenseUrl":"https://creativecommons.org/publicdomain/zero/1.0/deed.en","attribution":"Sea by Ann, CC0",)"
         R"("duration":null,"width":4000,"height":3000,)"
         R"("downloadUrl":"https://upload.wikimedia.org/wikipedia/commons/a/a1/Sea.jpg","extension":"jpg",)"
         R"("originalAvailable":true,"attributionRequired":false})"},
        {"pexels", "image", pexels_photo(),
         R"({"provider":"pexels","providerAssetId":"12345","kind":"image","title":"Sea at dusk","author":"Bo",)"
         R"("sourcePage":"https://www.pexels.com/photo/sea-12345/",)"
         R"("previewUrl":"https://images.pexels.com/photos/12345/a.jpeg?h=350","previewKind":"image",)"
         R"("licenseUrl":"https://www.pexels.com/license/","attribution":"Bo / pexels",)"
         R"("duration":null,"width":4000,"height":3000,)"
         R"("downloadUrl":"https://images.pexels.com/photos/12345/a.jpeg","extension":"jpg",)"
         R"("originalAvailable":true,"attributionRequired":false})"},
        {"pexels", "video", pexels_video(),
         R"({"provider":"pexels","providerAssetId":"777","kind":"video","title":"Pexels 素材","author":"Cy",)"
         R"("sourcePage":"https://www.pexels.com/video/777/",)"
         R"("previewUrl":"https://images.pexels.com/videos/777/p.jpg","previewKind":"image",)"
         R"("licenseUrl":"https://www.pexels.com/license/","attribution":"Cy / pexels",)"
         R"("duration":12,"width":3840,"height":2160,)"
         R"("downloadUrl":"https://videos.pexels.com/video-files/777/hd.mp4","extension":"mp4",)"
         R"("originalAvailable":true,"attributionRequired":false})"},
        {"pixabay", "image", pixabay_image(),
         R"({"provider":"pixabay","providerAssetId":"42","kind":"image","title":"sea, sky","author":"Di",)"
         R"("sourcePage":"https://pixabay.com/photos/sea-42/",)"
         R"("previewUrl":"https://cdn.pixabay.com/photo/42_150.jpg","previewKind":"image",)"
         R"("licenseUrl":"https://pixabay.com/service/license-summary/","attribution":"Di / pixabay",)"
         R"("duration":null,"width":null,"height":null,)"
         R"("downloadUrl":"https://pixabay.com/get/42_1280.jpg","extension":"jpg",)"
         R"("originalAvailable":true,"attributionRequired":false})"},
        {"pixabay", "video", pixabay_video(),
         R"({"provider":"pixabay","providerAssetId":"43","kind":"video","title":"rain","author":"Ed",)"
         R"("sourcePage":"https://pixabay.com/videos/rain-43/",)"
         R"("previewUrl":"https://cdn.pixabay.com/video/43.jpg","previewKind":"image",)"
         R"("licenseUrl":"https://pixabay.com/service/license-summary/","attribution":"Ed / pixabay",)"
         R"("duration":30,"width":null,"height":null,)"
         R"("downloadUrl":"https://cdn.pixabay.com/video/43_medium.mp4","extension":"mp4",)"
         R"("originalAvailable":true,"attributionRequired":false})"},
        {"unsplash", "image", unsplash_photo(),
         R"({"provider":"unsplash","providerAssetId":"u-1","kind":"image","title":"Misty hills","author":"Fay",)"
         R"("sourcePage":"https://unsplash.com/photos/u-1?utm_source=vantrel&utm_medium=referral",)"
         R"("previewUrl":"https://images.unsplash.com/photo-1?w=400","previewKind":"image",)"
         R"("licenseUrl":"https://unsplash.com/license","attribution":"Fay / unsplash",)"
         R"("duration":null,"width":5000,"height":3000,)"
         R"("downloadUrl":"https://images.unsplash.com/photo-1?ixid=abc&fm=jpg","extension":"jpg",)"
         R"("originalAvailable":true,"authorPage":"https://unsplash.com/@fay?utm_source=vantrel&utm_medium=referral",)"
         R"("tracking":"https://api.unsplash.com/photos/u-1/download?ixid=abc","attributionRequired":true})"},
        {"freesound", "music", freesound_sound(),
         R"({"provider":"freesound","providerAssetId":"9001","kind":"audio","title":"Rain loop","author":"gus",)"
         R"("sourcePage":"https://freesound.org/people/gus/sounds/9001/",)"
         R"("previewUrl":"https://cdn.freesound.org/previews/9/9001-hq.mp3","previewKind":"audio",)"
         R"("licenseUrl":"http://creativecommons.org/licenses/by/4.0/","attribution":"gus / freesound",)"
         R"("duration":8.5,"width":null,"height":null,)"
         R"("downloadUrl":"https://freesound.org/apiv2/sounds/9001/download/","extension":"flac",)"
         R"("originalAvailable":false,"attributionRequired":true})"},
    };
    for (const auto& c : cases) {
        const auto candidate = map_provider_item(credentials(c.provider), c.kind, c.item);
        ASSERT_TRUE(candidate.ok()) << c.provider << " " << c.kind << ": " << candidate.error().message();
        // Numbers have to keep their form as well: a duration of 12 must not turn into 12.0, and
        // 8.5 must keep its fraction.
        EXPECT_EQ(to_compact_json(*candidate), c.candidate) << c.provider << " " << c.kind;
    }
}

using Edit = std::function<void(Json&)>;

// One deviation from a complete item, with the outcome it must have. A case expects either a
// message or members; when error is set, members is not looked at.
struct Variation {
    const char* name;
    const char* provider;
    const char* kind;
    // A function and not a value, so that each case edits an item of its own and no edit reaches
    // another case.
    Json (*item)();
    Edit edit;
    std::string error;  // empty: the item maps, with `members`
    std::vector<std::pair<const char*, Json>> members;
};

// The value is copied into the edit, which runs long after this call. The key is kept as a bare
// pointer, so it has to be a literal or something else that outlives the table. A missing member
// is added.
Edit set(const char* key, Json value) {
    return [key, value](Json& item) { item[key] = value; };
}

Edit remove(const char* key) {
    return [key](Json& item) { item.erase(key); };
}

// Takes a JSON pointer such as "/src/medium" to reach a nested member without replacing its
// neighbours. As in set, the pointer to the path must outlive the edit.
Edit set_at(const char* path, Json value) {
    return [path, value](Json& item) { item[Json::json_pointer(path)] = value; };
}

// Replaces the video files with MP4 entries of the given widths, where null stands for an entry
// without a width. The cases write 2560u because the parser stores non-negative integers as
// unsigned, and a plain 2560 would be stored as a signed number.
Edit pexels_widths(std::vector<Json> widths) {
    return [widths](Json& item) {
        Json files = Json::array();
        for (std::size_t index = 0; index < widths.size(); ++index) {
            // The index in the link tells which entry was chosen, even between equal widths: for
            // 1920 and 1920 the expected f0 shows that the first one wins.
            Json file{{"file_type", "video/mp4"}, {"link", "https://videos.pexels.com/f" + std::to_string(index)}};
            if (!widths[index].is_null()) file["width"] = widths[index];
            files.push_back(std::move(file));
        }
        item["video_files"] = std::move(files);
    };
}

// Takes the expected text from Boost.URL itself, so the cases check that the parser's message is
// passed on without fixing its wording. Meant for text that is not a valid URI; a valid one has no
// error to give.
std::string parser_message(const char* address) { return boost::urls::parse_uri(address).error().message(); }

TEST(ProviderItemMapping, ChecksSourcesFallbacksAndAddressesOfEachBranch) {
    std::string snow_250;
    // The character takes three bytes in UTF-8, so this text has 250 characters in 750 bytes. The
    // cut below at 600 bytes falls exactly between two characters.
    for (int i = 0; i < 250; ++i) snow_250 += "雪";
    const std::string snow_200 = snow_250.substr(0, 200 * 3);
    // A blank is not allowed in a URI, so the parser refuses this address although scheme and host
    // are as expected.
    const std::string unparsable = "https://images.unsplash.com/a b";
    const std::string referral = "?utm_source=vantrel&utm_medium=referral";
    // Text ids are accepted as they are, but numbers have to be non-negative integers: 12.0 is
    // refused just like 12.5 and -1. Bad addresses are weighed by their use: a preview becomes
    // null and the item still maps, while a page or download refuses the whole item. "JPEG" comes
    // out as "jpeg", lower-cased but not shortened to "jpg".
    const Variation cases[] = {
        // Openverse: only Wikimedia CC0 pictures of four formats.
        {"other source", "openverse", "image", openverse_image, set("source", "flickr"),
         "仅支持 Wikimedia 上标记 CC0 的图片"},
        {"other licence", "openverse", "image", openverse_image, set("license", "by"),
         "仅支持 Wikimedia 上标记 CC0 的图片"},
        {"gif", "openverse", "image", openverse_image, set("filetype", "gif"), "图片格式暂不支持"},
        {"no file type", "openverse", "image", openverse_image, remove("filetype"), "图片格式暂不支持"},
        {"upper-case JPEG", "openverse", "image", openverse_image, set("filetype", "JPEG"), "",
         {{"extension", "jpeg"}}},
        {"no licence address, title or attribution", "openverse", "image", openverse_image,
         [](Json& item) {
             // Each missing text has its own substitute: a fixed licence address, a fixed title,
             // and an empty attribution. The creator 5 is no text and gives an empty author, not
             // "5".
             item.erase("license_url");
             item.erase("title");
             item.erase("attribution");
             item["creator"] = 5;
         },
         "",
         {{"licenseUrl", "https://creativecommons.org/publicdomain/zero/1.0/"},
          {"title", "开放许可图片"},
          {"attribution", ""},
          {"author", ""}}},
        // Ids.
        {"text id", "pexels", "image", pexels_photo, set("id", "abc"), "", {{"providerAssetId", "abc"}}},
        {"fractional id", "pexels", "image", pexels_photo, set("id", 12.5), "素材缺少 ID"},
        {"negative id", "pexels", "image", pexels_photo, set("id", -1), "素材缺少 ID"},
        {"integral double id", "pexels", "image", pexels_photo, set("id", 12.0), "素材缺少 ID"},
        {"boolean id", "pexels", "image", pexels_photo, set("id", true), "素材缺少 ID"},
        {"no id", "pexels", "image", pexels_photo, remove("id"), "素材缺少 ID"},
        // Titles and authors are cut to 200 characters; the attribution keeps the whole name.
        {"long title and author", "pexels", "image", pexels_photo,
         [&](Json& item) {
             // The limit counts characters, not bytes: a cut at 200 bytes would leave 66 whole
             // characters and break the next one. The attribution must be built from the name
             // before it is cut.
             item["alt"] = snow_250;
             item["photographer"] = snow_250;
         },
         "",
         {{"title", snow_200}, {"author", snow_200}, {"attribution", snow_250 + " / pexels"}}},
        {"photographer from the user", "pexels", "image", pexels_photo,
         [](Json& item) {
             // Without a photographer the name comes from user.name, and the attribution has to
             // follow the same source.
             item.erase("photographer");
             item["user"] = {{"name", "Uma"}};
         },
         "",
         {{"author", "Uma"}, {"attribution", "Uma / pexels"}}},
        // Addresses: a foreign preview is dropped, a foreign page or file refuses the item.
        {"foreign preview", "pexels", "image", pexels_photo, set_at("/src/medium", "https://evil.example/a.jpg"), "",
         {{"previewUrl", nullptr}}},
        {"preview not a text", "pexels", "image", pexels_photo, set_at("/src/medium", 3), "", {{"previewUrl", nullptr}}},
        {"preview not an address", "pexels", "image", pexels_photo, set_at("/src/medium", "/relative.jpg"), "",
         {{"previewUrl", nullptr}}},
        {"foreign download", "pexels", "image", pexels_photo, set_at("/src/original", "https://evil.example/a.jpg"),
         "平台返回了不支持的资源地址"},
        {"plain-HTTP download", "pexels", "image", pexels_photo,
         set_at("/src/original", "http://images.pexels.com/a.jpg"), "平台返回了不支持的资源地址"},
        {"no download", "pexels", "image", pexels_photo, [](Json& item) { item["src"].erase("original"); },
         "平台返回了不支持的资源地址"},
        {"foreign page", "pexels", "image", pexels_photo, set("url", "https://evil.example/p"),
         "平台返回了不支持的资源地址"},
        {"page not a text", "pexels", "image", pexels_photo, set("url", nullptr), "平台返回了不支持的资源地址"},
        // Pexels video files.
        {"widths 2560 and 3840", "pexels", "video", pexels_video, pexels_widths({2560u, 3840u}), "",
         {{"downloadUrl", "https://videos.pexels.com/f0"}}},
        {"two of 1920", "pexels", "video", pexels_video, pexels_widths({1920u, 1920u}), "",
         {{"downloadUrl", "https://videos.pexels.com/f0"}}},
        {"no width behind 1280", "pexels", "video", pexels_video, pexels_widths({nullptr, 1280u}), "",
         {{"downloadUrl", "https://videos.pexels.com/f1"}}},
        {"no MP4", "pexels", "video", pexels_video, set_at("/video_files", parsed(R"([{"file_type":"video/webm",
             "width":1920,"link":"https://videos.pexels.com/a.webm"}])")),
         "视频没有可用 MP4"},
        {"no files", "pexels", "video", pexels_video, remove("video_files"), "视频缺少文件"},
        // Pixabay.
        {"picture without file", "pixabay", "image", pixabay_image, set("largeImageURL", 1), "图片没有可用文件"},
        {"only the tiny size", "pixabay", "video", pixabay_video,
         set("videos", parsed(R"({"tiny":{"url":"https://cdn.pixabay.com/video/43_tiny.mp4"}})")), "",
         {{"downloadUrl", "https://cdn.pixabay.com/video/43_tiny.mp4"}, {"previewUrl", nullptr}}},
        {"medium without a text url", "pixabay", "video", pixabay_video, set_at("/videos/medium/url", 7), "",
         {{"downloadUrl", "https://cdn.pixabay.com/video/43_small.mp4"}}},
        {"no size", "pixabay", "video", pixabay_video, set("videos", Json::object()), "视频没有可用文件"},
        {"no tags or user", "pixabay", "image", pixabay_image,
         [](Json& item) {
             // The attribution is still put together without a name, which leaves " / pixabay"
             // with its leading blank.
             item.erase("tags");
             item.erase("user");
         },
         "",
         {{"title", "Pixabay 素材"}, {"author", ""}, {"attribution", " / pixabay"}}},
        // Unsplash.
        {"empty description", "unsplash", "image", unsplash_photo, set("description", ""), "", {{"title", ""}}},
        {"only the alt description", "unsplash", "image", unsplash_photo, set("description", nullptr), "",
         {{"title", "green hills"}}},
        {"no descriptions", "unsplash", "image", unsplash_photo,
         [](Json& item) {
             // Missing is not the same as empty. The neighbouring cases show that an empty
             // description is kept as the title, while null passes on to the alt description; the
             // fixed title comes in when neither is there.
             item.erase("description");
             item.erase("alt_description");
         },
         "",
         {{"title", "Unsplash 图片"}}},
        {"no raw address", "unsplash", "image", unsplash_photo, [](Json& item) { item["urls"].erase("raw"); },
         "图片没有可用文件"},
        {"raw address unparsable", "unsplash", "image", unsplash_photo, set_at("/urls/raw", unparsable),
         parser_message(unparsable.c_str())},
        {"no photographer page", "unsplash", "image", unsplash_photo, set_at("/user/links", Json::object()),
         "摄影师主页缺失"},
        {"foreign photographer page", "unsplash", "image", unsplash_photo,
         set_at("/user/links/html", "https://evil.example/@fay"), "摄影师主页地址无效"},
        {"photographer page unparsable", "unsplash", "image", unsplash_photo,
         set_at("/user/links/html", "https://unsplash.com/@f y"), parser_message("https://unsplash.com/@f y")},
        {"page with a query", "unsplash", "image", unsplash_photo,
         set_at("/links/html", "https://unsplash.com/photos/u-1?lang=en"), "",
         {{"sourcePage", "https://unsplash.com/photos/u-1?lang=en&utm_source=vantrel&utm_medium=referral"}}},
        {"no tracking address", "unsplash", "image", unsplash_photo,
         [](Json& item) { item["links"].erase("download_location"); }, "", {{"tracking", nullptr}}},
        // Freesound.
        {"public-domain licence", "freesound", "audio", freesound_sound,
         set("license", "https://creativecommons.org/publicdomain/zero/1.0/"), "",
         {{"attributionRequired", false}, {"kind", "audio"}, {"previewKind", "audio"}}},
        {"no licence or type", "freesound", "audio", freesound_sound,
         [](Json& item) {
             // An unknown licence counts as one that requires attribution; just the public-domain
             // case above turns this off. A missing type gives the extension "wav".
             item.erase("license");
             item.erase("type");
             item.erase("name");
         },
         "",
         {{"licenseUrl", ""}, {"attributionRequired", true}, {"extension", "wav"}, {"title", "Freesound 声音"}}},
        {"id that is no number", "freesound", "audio", freesound_sound, set("id", "1/../../x?y"), "",
         {{"downloadUrl", "https://freesound.org/apiv2/sounds/1%2F%2E%2E%2F%2E%2E%2Fx%3Fy/download/"}}},
        {"foreign page", "freesound", "audio", freesound_sound, set("url", "https://freesound.example/9001"),
         "平台返回了不支持的资源地址"},
    };
    for (const auto& c : cases) {
        Json item = c.item();
        c.edit(item);
        // The item is edited before mapping, so its contents count as outside input. The Freesound
        // id "1/../../x?y" shows why: the id becomes part of the download path, and slashes, dots
        // and question mark must all be percent-encoded for it to stay a single path segment.
        const auto candidate = map_provider_item(credentials(c.provider), c.kind, item);
        const std::string label = std::string(c.provider) + ": " + c.name;
        if (!c.error.empty()) {
            // Stops the test when an item maps against expectation, since there would be no error
            // to read in the next line.
            ASSERT_FALSE(candidate.ok()) << label;
            EXPECT_EQ(candidate.error().message(), c.error) << label;
            continue;
        }
        ASSERT_TRUE(candidate.ok()) << label << ": " << candidate.error().message();
        // Only the listed members are compared. The record is const here, so looking up a key does
        // not add it: list keys that the record really has, with nullptr for those expected to be
        // null.
        for (const auto& [key, expected] : c.members)
            EXPECT_TRUE(json_values_equal((*candidate)[key], expected))
                << label << ": " << key << " is " << (*candidate)[key] << ", not " << expected;
    }
}

TEST(ProviderItemMapping, FreesoundOriginalsNeedTheAccessTokenAndUnknownProvidersNothingMaps) {
    // The same item as in the first table, but with an access token in the third field in place of
    // the key, which turns originalAvailable from false to true.
    const Json with_token = MUST(map_provider_item({"freesound", "", "token"}, "audio", freesound_sound()));
    EXPECT_EQ(with_token["originalAvailable"], true);
    // "wikimedia" is a valid source inside an Openverse item but not a provider. The item itself
    // would map, so the refusal comes from the provider's name.
    EXPECT_EQ(map_provider_item({"wikimedia", "", ""}, "image", openverse_image()).error().message(), "未知素材平台");
}

TEST(PexelsVideoFile, PrefersTheWidestUpTo1920ThenTheNarrowestWider) {
    struct Case {
        const char* files;
        // The position in the list, since several entries in these cases differ in nothing else.
        int chosen;  // index, -1 for none
    };
    // Of 3840, 1920 and 1280 the widest up to 1920 wins, index 1. With 2560 and 3840 nothing fits,
    // so the narrower 2560 is taken in either order. A missing width loses to 1280, and the double
    // 1920.0 loses even to 1. The text "1920" gains nothing over a width of 0 and wins by standing
    // first, whereas -5 loses to 0 in spite of standing first. The file type must match in case,
    // and a lone object in place of a list gives no choice.
    const Case cases[] = {
        {R"([{"file_type":"video/mp4","width":3840},{"file_type":"video/mp4","width":1920},
             {"file_type":"video/mp4","width":1280}])", 1},
        {R"([{"file_type":"video/mp4","width":2560},{"file_type":"video/mp4","width":3840}])", 0},
        {R"([{"file_type":"video/mp4","width":3840},{"file_type":"video/mp4","width":2560}])", 1},
        {R"([{"file_type":"video/mp4","width":1920},{"file_type":"video/mp4","width":1920}])", 0},
        {R"([{"file_type":"video/mp4"},{"file_type":"video/mp4","width":1280}])", 1},
        {R"([{"file_type":"video/mp4","width":"1920"},{"file_type":"video/mp4","width":0}])", 0},
        {R"([{"file_type":"video/mp4","width":1920.0},{"file_type":"video/mp4","width":1}])", 1},
        {R"([{"file_type":"video/mp4","width":-5},{"file_type":"video/mp4","width":0}])", 1},
        {R"([{"file_type":"video/webm","width":1920},{"file_type":"video/mp4","width":640}])", 1},
        {R"([{"file_type":"VIDEO/MP4","width":1920}])", -1},
        {R"([])", -1},
        {R"({"file_type":"video/mp4"})", -1},
    };
    for (const auto& c : cases) {
        // Has to be a named value that lives through the checks, because the picker returns a
        // pointer into it and not a copy.
        const Json files = parsed(c.files);
        const Json* chosen = online::pick_pexels_video_file(files);
        if (c.chosen < 0) {
            EXPECT_EQ(chosen, nullptr) << c.files;
        } else {
            // Compares addresses, not contents. The two entries of width 1920 are equal in value,
            // so only the address can tell that the first one was chosen.
            EXPECT_EQ(chosen, &files[static_cast<std::size_t>(c.chosen)]) << c.files;
        }
    }
}

}  // namespace
}  // namespace vantrel::testing
