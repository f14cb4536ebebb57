/*
 * Translates one neutral search into each provider's path and parameter names, and reads the list
 * and the paging state back out of the answer. provider_search_query starts the pairs with the
 * page number and lets the provider's branch add the rest. The other two functions must be given
 * the same provider as the query, and for Pexels the item lookup needs the same kind too, because
 * the member names depend on them.
 */
#include "online/provider_search_query.h"

#include "base/number_text.h"

namespace vantrel::online {

namespace {

const std::string* orientation_of(const Json& arguments) {
    const Json* value = json_member(arguments, "orientation");
    // An orientation that is not text is treated as if none had been given.
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// Unsplash and Pexels name the three orientations their own way; anything
// but the first two reads as square.
std::string mapped_orientation(const std::string& orientation, const char* square) {
    if (orientation == "vertical") return "portrait";
    if (orientation == "horizontal") return "landscape";
    return square;
}

Result<ProviderSearchQuery> pixabay_query(std::string_view kind, const Json& arguments, ProviderSearchQuery query,
                                          const std::string& text, const std::string& limit) {
    const std::string* orientation = orientation_of(arguments);
    const bool video = kind == "video";
    query.path = video ? "api/videos/" : "api/";
    // Appended rather than assigned, because the query arrives with its page pair already in
    // place.
    query.pairs.insert(query.pairs.end(), {{"q", text}, {"per_page", limit}, {"safesearch", "true"}});
    if (video) {
        // A filter that cannot be honoured is an error, so the caller does not mistake unfiltered
        // results for filtered ones.
        if (orientation) return Error("Pixabay 视频不支持方向筛选");
        return query;
    }
    query.pairs.emplace_back("image_type", "photo");
    if (orientation) {
        if (*orientation == "square") return Error("Pixabay 不支持 square 筛选");
        // The remaining values go out unchanged, since Pixabay itself uses "horizontal" and
        // "vertical".
        query.pairs.emplace_back("orientation", *orientation);
    }
    return query;
}

// Freesound's filters joined by one blank: CC0 only, then the duration range.
std::string freesound_filter(const Json& arguments) {
    std::string filter;
    const Json* cc0 = json_member(arguments, "cc0Only");
    // Only a real JSON true switches the filter on. The text "true" or the number 1 does not.
    if (cc0 && cc0->is_boolean() && cc0->get<bool>()) filter = "license:\"Creative Commons 0\"";
    const Json* low = json_member(arguments, "minDuration");
    const Json* high = json_member(arguments, "maxDuration");
    // One bound is enough to add the range, and the other takes its default: a minimum of 5 alone
    // asks for 5 to 86400. A bound that is present but not a number also gets its default.
    if (low || high) {
        const double from = low && low->is_number() ? low->get<double>() : 0;
        const double to = high && high->is_number() ? high->get<double>() : 86400;
        if (!filter.empty()) filter += " ";
        filter += "duration:[" + f64_to_string(from) + " TO " + f64_to_string(to) + "]";
    }
    return filter;
}

const char* items_member(std::string_view provider, std::string_view kind) {
    if (provider == "pixabay") return "hits";
    if (provider == "pexels") return kind == "video" ? "videos" : "photos";
    return "results";
}

bool integer_above(const Json& answer, const char* key, std::uint64_t bound) {
    const Json* value = json_member(answer, key);
    // A missing, negative or fractional count gives false, which the paging check reads as no
    // further page.
    return value && value->is_number_unsigned() && value->get<std::uint64_t>() > bound;
}

bool is_text(const Json& answer, const char* key) {
    const Json* value = json_member(answer, key);
    return value && value->is_string();
}

}  // namespace

Result<ProviderSearchQuery> provider_search_query(std::string_view provider, std::string_view kind,
                                                  const Json& arguments, std::uint64_t page, std::uint64_t limit) {
    // The caller must have made sure that `query` is present and is text, as neither is tested
    // here.
    const std::string text = json_member(arguments, "query")->get<std::string>();
    const std::string page_size = std::to_string(limit);
    ProviderSearchQuery query{.pairs = {{"page", std::to_string(page)}}};
    const std::string* orientation = orientation_of(arguments);
    if (provider == "pixabay") return pixabay_query(kind, arguments, std::move(query), text, page_size);
    if (provider == "unsplash") {
        query.path = "search/photos";
        query.pairs.insert(query.pairs.end(), {{"query", text}, {"per_page", page_size}, {"content_filter", "high"}});
        if (orientation) query.pairs.emplace_back("orientation", mapped_orientation(*orientation, "squarish"));
    } else if (provider == "openverse") {
        query.path = "v1/images/";
        // The same source and licence that the item mapping later demands of each result.
        query.pairs.insert(query.pairs.end(),
                           {{"q", text}, {"page_size", page_size}, {"source", "wikimedia"}, {"license", "cc0"}});
    } else if (provider == "freesound") {
        query.path = "apiv2/search/";
        // For music the word is added to the search text, so "rain" is sent as "rain music".
        // `fields` has to name each member that the item mapping reads, or the mapping would find
        // it missing.
        query.pairs.insert(query.pairs.end(),
                           {{"query", kind == "music" ? text + " music" : text},
                            {"page_size", page_size},
                            {"fields", "id,name,username,url,license,duration,type,previews,download,tags"}});
        if (std::string filter = freesound_filter(arguments); !filter.empty())
            query.pairs.emplace_back("filter", std::move(filter));
    } else if (provider == "pexels") {
        query.path = kind == "video" ? "v1/videos/search" : "v1/search";
        query.pairs.insert(query.pairs.end(), {{"query", text}, {"per_page", page_size}});
        if (orientation) query.pairs.emplace_back("orientation", mapped_orientation(*orientation, "square"));
    } else {
        return Error("未知素材平台");
    }
    return query;
}

Result<const Json*> provider_answer_items(std::string_view provider, std::string_view kind, const Json& answer) {
    // The pointer leads into `answer`, which must outlive it. An empty array is a valid answer
    // without results.
    const Json* items = json_member(answer, items_member(provider, kind));
    if (!items || !items->is_array()) return Error("资源平台返回了不匹配的目录格式");
    return items;
}

bool provider_has_more_pages(std::string_view provider, const Json& answer, std::uint64_t page, std::uint64_t limit) {
    // Pixabay reports a count of hits, not pages. With 45 hits and 20 per page, page 2 gives 45 >
    // 40 and there is more, while page 3 gives 45 > 60 and there is not.
    if (provider == "pixabay") return integer_above(answer, "totalHits", page * limit);
    // Here the count is in pages, so page 3 of 3 is the last.
    if (provider == "unsplash") return integer_above(answer, "total_pages", page);
    if (provider == "openverse") return integer_above(answer, "page_count", page);
    // Pexels, and Freesound below, give the next page as an address, so a null or missing member
    // marks the end.
    if (provider == "pexels") return is_text(answer, "next_page");
    return is_text(answer, "next");
}

}  // namespace vantrel::online
