/*
 * Runs one search on several stock-media providers at once and merges the outcomes into one JSON
 * result. The arguments are checked, the project is read and the providers are chosen before a
 * provider is asked. Each provider then has its own coroutine, which loads credentials, tries the
 * cache, on a miss sends a request and caches the mapped answer, and finally stores the candidates
 * in the project. File and credential work goes through run_blocking. A provider's Error becomes
 * its status entry and leaves the other results intact, whereas an exception ends the search.
 */
#include "online/stock_search.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/time.h"
#include "base/uuid.h"
#include "online/provider_item_mapping.h"
#include "online/provider_search_query.h"
#include "online/send_provider_request.h"
#include "online/stock_answer_cache.h"
#include "online/stock_candidates.h"
#include "online/stock_providers.h"
#include "online/stock_search_args.h"
#include "store/data_directory.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::online {

namespace {

namespace fs = std::filesystem;

// Matches the size of the provider table and the number in the error text of
// select_stock_providers.
constexpr std::size_t kMaxProviders = 5;

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The fallback also covers a value of the wrong type, so a caller that must reject one has to
// check it beforehand.
std::uint64_t unsigned_or(const Json& arguments, const char* key, std::uint64_t fallback) {
    const Json* value = json_member(arguments, key);
    return value && value->is_number_unsigned() ? value->get<std::uint64_t>() : fallback;
}

struct SearchFolders {
    fs::path cache;
    fs::path candidates;
};

// The cache folder is common to all projects, the candidates folder belongs to one. The cache
// folder is made first, so it exists even when the project lookup then fails.
Result<SearchFolders> prepare_folders(std::string_view project_id) {
    SearchFolders folders{.cache = store::resolve_data_directory() / "stock-cache"};
    TRY(create_folder_with_parents(folders.cache));
    folders.candidates = TRY(store::find_project_directory(project_id)) / "stock-candidates";
    TRY(create_folder_with_parents(folders.candidates));
    return folders;
}

// Openverse answers mix sources and formats: what does not map is skipped.
// Any other provider's unmappable item fails its whole answer.
Result<CachedStockAnswer> map_answer(const StockCredentials& credentials, const std::string& kind, const Json& answer,
                                     std::uint64_t page, std::uint64_t limit) {
    const std::string& provider = credentials.provider;
    const Json* items = TRY(provider_answer_items(provider, kind, answer));
    // Whether more pages exist is judged from the provider's raw answer, so skipped items do not
    // affect it.
    CachedStockAnswer mapped{.items = Json::array(), .more = provider_has_more_pages(provider, answer, page, limit)};
    if (provider == "openverse") {
        for (const Json& item : *items) {
            // The limit counts mapped items, not inspected ones: with limit 3 and a second item
            // that does not map, items 1, 3 and 4 are kept.
            if (mapped.items.size() == limit) break;
            if (auto candidate = map_provider_item(credentials, kind, item); candidate.ok())
                mapped.items.push_back(std::move(candidate).value());
        }
        return mapped;
    }
    // Items past the limit are not mapped at all, so an unmappable one there cannot fail the
    // answer.
    const std::size_t count = std::min<std::size_t>(items->size(), limit);
    for (std::size_t i = 0; i < count; ++i) mapped.items.push_back(TRY(map_provider_item(credentials, kind, (*items)[i])));
    return mapped;
}

// Parameters are taken by value because the coroutine suspends during the request and must own
// what it reads afterwards.
Task<Result<CachedStockAnswer>> fetch_live_answer(StockCredentials credentials, Json arguments) {
    const Json* kind_member = json_member(arguments, "kind");
    if (!kind_member || !kind_member->is_string()) co_return Error("需要 kind");
    const std::string kind = kind_member->get<std::string>();
    // Checked here as well because fetch_provider_candidates can be called without passing through
    // search_stock_provider.
    if (!provider_supports_kind(credentials.provider, kind)) co_return Error("该平台不支持此媒体类型");
    const Json* query = json_member(arguments, "query");
    if (!query || !query->is_string()) co_return Error("需要 query");
    const std::uint64_t page = unsigned_or(arguments, "page", 1);
    const std::uint64_t limit = unsigned_or(arguments, "limitPerProvider", 5);
    ProviderSearchQuery request = CO_TRY(provider_search_query(credentials.provider, kind, arguments, page, limit));
    auto sent = co_await send_provider_request(credentials, std::move(request.path), std::move(request.pairs));
    const Json answer = CO_TRY(std::move(sent));
    co_return map_answer(credentials, kind, answer, page, limit);
}

// Each candidate gets its id, project and time stamp and is stored before
// its returned form is made; records written before a failure stay.
Result<ProviderCandidates> store_candidates(const CachedStockAnswer& answer, const StockCredentials& credentials,
                                            std::string_view project_id, const fs::path& folder) {
    ProviderCandidates stored{.more = answer.more};
    for (const Json& item : answer.items) {
        // Works on a copy: the cached answer carries no ids, so a repeated search served from the
        // cache still creates new candidates.
        Json candidate = item;
        candidate["candidateId"] = new_uuid_v4();
        candidate["projectId"] = std::string(project_id);
        // Taken from the credentials of this search, after the cache step, so a cached answer does
        // not fix the value.
        candidate["originalAvailable"] = original_available(credentials);
        candidate["createdAt"] = now_rfc3339();
        TRY(store_stock_candidate(folder, candidate));
        stored.candidates.push_back(returned_candidate_form(std::move(candidate)));
    }
    return stored;
}

using ProviderOutcome = std::optional<Result<ProviderCandidates>>;

// The outcome is optional because co_spawn needs an empty value to hand over beside an exception.
// Provider, kind and the rest are owned copies, since the group starts this coroutine later than
// it is created.
Task<ProviderOutcome> search_one(std::string provider, std::string kind, std::string project_id, Json arguments) {
    // Suspends once before the work, as every branch of a group must.
    co_await asio::post(asio::use_awaitable);
    auto found = co_await search_stock_provider(std::move(provider), std::move(kind), std::move(project_id),
                                                std::move(arguments));
    co_return ProviderOutcome(std::move(found));
}

// All providers at once; the outcomes in the order of `providers`.
Task<std::vector<Result<ProviderCandidates>>> search_stock_providers_joined(const std::vector<std::string>& providers,
                                                                           const std::string& kind,
                                                                           const std::string& project_id,
                                                                           const Json& arguments) {
    const auto executor = co_await asio::this_coro::executor;
    using Operation = decltype(asio::co_spawn(executor, std::declval<Task<ProviderOutcome>>(), asio::deferred));
    // Deferred operations do not run when created; the group launches them together. Sharing one
    // operation type is what lets them sit in a vector whose length is known only at run time.
    std::vector<Operation> operations;
    for (const std::string& provider : providers)
        operations.push_back(asio::co_spawn(executor, search_one(provider, kind, project_id, arguments), asio::deferred));
    // Waiting for all means that one provider's failure cancels none of the others. The completion
    // order is ignored, because outcomes are indexed by the position of their operation.
    auto [order, failures, outcomes] = co_await asio::experimental::make_parallel_group(std::move(operations))
                                           .async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
    // Must come before the outcomes are read: a coroutine that threw leaves an empty optional,
    // which must not be dereferenced.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    std::vector<Result<ProviderCandidates>> results;
    for (ProviderOutcome& outcome : outcomes) results.push_back(std::move(*outcome));
    co_return results;
}

// The count is that of the stored candidates, and nextPage is null on the last page: page 2 with
// more to come gives 3.
Json provider_status(const std::string& provider, const Result<ProviderCandidates>& outcome, std::uint64_t page) {
    Json status = Json::object();
    status["provider"] = provider;
    if (!outcome.ok()) {
        status["status"] = "error";
        status["error"] = outcome.error().message();
        return status;
    }
    status["status"] = "ok";
    status["count"] = static_cast<std::uint64_t>(outcome.value().candidates.size());
    status["nextPage"] = outcome.value().more ? Json(page + 1) : Json(nullptr);
    return status;
}

}  // namespace

// Naming a provider that does not serve the kind is no error here. Its search fails later and
// shows up as an error status beside the other providers.
Result<std::vector<std::string>> select_stock_providers(const Json& arguments, std::string_view kind) {
    std::vector<std::string> selected;
    const Json* listed = json_member(arguments, "providers");
    if (!listed) {
        for (const StockProvider& provider : stock_providers())
            if (provider_supports_kind(provider.id, kind)) selected.emplace_back(provider.id);
    } else {
        if (!listed->is_array()) return Error("providers 需为数组");
        // Repeats count towards the limit because they are removed only afterwards: "pexels"
        // listed six times is refused, listed twice it is asked once.
        if (listed->empty() || listed->size() > kMaxProviders) return Error("请选择 1–5 个平台");
        for (const Json& entry : *listed) {
            if (!entry.is_string()) return Error("平台名称无效");
            if (!find_stock_provider(entry.get<std::string>())) return Error("未知素材平台");
            selected.push_back(entry.get<std::string>());
        }
    }
    // unique drops adjacent repeats only, so the sort has to come first. It also makes the order
    // independent of the caller's list: for "image" without a list it is openverse, pexels,
    // pixabay, unsplash.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    return selected;
}

Task<Result<ProviderCandidates>> fetch_provider_candidates(StockCredentials credentials, std::string project_id,
                                                           Json arguments) {
    // The lambdas here capture locals by reference, which holds because each is awaited before the
    // coroutine goes on.
    auto prepared = co_await run_blocking([&] { return prepare_folders(project_id); });
    const SearchFolders folders = CO_TRY(std::move(prepared));
    if (!arguments.is_object()) co_return Error("参数需为对象");
    // The key comes from the provider and the arguments, not from the credentials, so a changed
    // key does not by itself cause a new request.
    const fs::path cache_file = folders.cache / (stock_cache_key(credentials.provider, arguments) + ".json");
    // An empty optional is a miss and leads to a live request; a read that returns an Error ends
    // this provider's search instead.
    auto cached = co_await run_blocking([&] { return read_stock_cache(cache_file, unix_now()); });
    std::optional<CachedStockAnswer> answer = CO_TRY(std::move(cached));
    if (!answer) {
        auto fetched = co_await fetch_live_answer(credentials, arguments);
        answer = CO_TRY(std::move(fetched));
        // Written before the candidates are stored, so a failure while storing does not cost a
        // second request on retry. A failed cache write fails the search even though the answer
        // has arrived.
        auto written = co_await run_blocking([&] { return write_stock_cache(cache_file, *answer, unix_now()); });
        CO_TRY(std::move(written));
    }
    co_return co_await run_blocking(
        [&] { return store_candidates(*answer, credentials, project_id, folders.candidates); });
}

Task<Result<ProviderCandidates>> search_stock_provider(std::string provider, std::string kind, std::string project_id,
                                                       Json arguments) {
    // Tested before the credentials are loaded, so an unsupported pair never reaches the blocking
    // credential lookup.
    if (!provider_supports_kind(provider, kind)) co_return Error("该平台不支持此媒体类型");
    auto loaded = co_await run_blocking([&] { return load_stock_credentials(provider); });
    StockCredentials credentials = CO_TRY(std::move(loaded));
    co_return co_await fetch_provider_candidates(std::move(credentials), std::move(project_id), std::move(arguments));
}

Task<Result<Json>> search_online_assets(Json arguments) {
    // Has to run first: the later reads of page and limit silently use their fallbacks for values
    // of the wrong type.
    CO_TRY(parse_stock_search_args(arguments));
    const std::string project_id(CO_TRY(require_string_field(arguments, "projectId")));
    auto document = co_await run_blocking([&] { return store::read_project_document(project_id); });
    // Only success matters: the document is dropped, and the read serves to stop the search when
    // the project cannot be read.
    CO_TRY(std::move(document));
    const std::string kind(CO_TRY(require_string_field(arguments, "kind")));
    const std::vector<std::string> providers = CO_TRY(select_stock_providers(arguments, kind));
    const std::uint64_t page = unsigned_or(arguments, "page", 1);

    const std::vector<Result<ProviderCandidates>> outcomes =
        co_await search_stock_providers_joined(providers, kind, project_id, arguments);
    Json results = Json::array();
    Json statuses = Json::array();
    // Outcome i belongs to provider i. A failed provider adds a status but no results, so the call
    // succeeds even if all of them fail.
    for (std::size_t i = 0; i < providers.size(); ++i) {
        if (outcomes[i].ok())
            for (const Json& candidate : outcomes[i].value().candidates) results.push_back(candidate);
        statuses.push_back(provider_status(providers[i], outcomes[i], page));
    }
    Json result = Json::object();
    result["results"] = std::move(results);
    result["providers"] = std::move(statuses);
    // The query is echoed as it was given, without the trimming used for the length check.
    result["query"] = arguments["query"];
    result["kind"] = kind;
    result["page"] = page;
    co_return result;
}

}  // namespace vantrel::online
