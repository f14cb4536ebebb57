// The cost of serving the largest embedded font: decompressed from the
// store on every request (nothing is cached), next to reading the same bytes
// from a file in the page cache. The store is the build's front end, so the
// numbers mean most with the real one (or -DVANTREL_FRONTEND_DIR=<folder>).
//
// Usage: embedded_asset_bench [seconds per run, default 3]

#include <chrono>
#include <cstdio>
#include <string>

#include "app_config/application_assets.h"
#include "app_config/embedded_asset_store.h"
#include "base/files.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace {
using namespace vantrel;
using Clock = std::chrono::steady_clock;

bool is_font(std::string_view path) {
    return path.ends_with(".woff2") || path.ends_with(".woff") || path.ends_with(".ttf") || path.ends_with(".otf");
}

// The largest font by its compressed size, else the largest file.
app_config::EmbeddedAsset largest_font(const app_config::EmbeddedAssetStore& store) {
    app_config::EmbeddedAsset best;
    bool best_is_font = false;
    for (const auto& asset : store.list_assets()) {
        const bool font = is_font(asset.path);
        if ((font && !best_is_font) || (font == best_is_font && asset.compressed_size > best.compressed_size)) {
            best = asset;
            best_is_font = font;
        }
    }
    return best;
}

struct Run {
    double per_request_ms = 0;
    double megabytes_per_second = 0;
};

template <typename Serve>
Run measure(double seconds, std::size_t bytes, Serve serve) {
    std::size_t requests = 0;
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    while (elapsed() < seconds) {
        if (serve().size() != bytes) {
            std::fprintf(stderr, "a request came back with the wrong size\n");
            std::exit(1);
        }
        ++requests;
    }
    const double total = elapsed();
    return {total * 1000 / static_cast<double>(requests),
            static_cast<double>(bytes) * static_cast<double>(requests) / total / 1e6};
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::stod(argv[1]) : 3.0;
    const app_config::EmbeddedAssetStore store(app_config::application_assets());
    const app_config::EmbeddedAsset font = largest_font(store);
    const auto bytes = store.find_asset(font.path);
    if (!bytes) {
        std::fprintf(stderr, "the store holds no file that decompresses\n");
        return 1;
    }
    const testing::TempDir dir;
    const auto file = dir.path() / "font";
    testing::write_text(file, *bytes);

    const Run embedded = measure(seconds, bytes->size(), [&] { return *store.find_asset(font.path); });
    const Run from_file = measure(seconds, bytes->size(), [&] { return MUST(read_file_bytes(file)); });

    std::printf("%.*s: %zu bytes, %zu compressed\n", static_cast<int>(font.path.size()), font.path.data(),
                bytes->size(), font.compressed_size);
    std::printf("%-12s %12s %12s\n", "source", "ms/request", "MB/s");
    std::printf("%-12s %12.3f %12.1f\n", "find_asset", embedded.per_request_ms, embedded.megabytes_per_second);
    std::printf("%-12s %12.3f %12.1f\n", "file read", from_file.per_request_ms, from_file.megabytes_per_second);
    std::printf("find_asset takes %.2f times as long as a file read\n",
                embedded.per_request_ms / from_file.per_request_ms);
}
