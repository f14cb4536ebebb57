#include "store/project_assets.h"

#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>

#include "store/asset_record.h"
#include "store/file_stamp.h"
#include "store/project_document.h"
#include "store/project_lookup.h"

namespace vantrel::store {

namespace {

namespace fs = std::filesystem;

using Assets = std::shared_ptr<const Json>;
using Reading = std::shared_future<Result<Assets>>;

Result<Assets> read_assets_in(const fs::path& folder, std::string_view project_id) {
    Json document = TRY(read_project_document_in(folder, project_id));
    Json assets = Json::object();
    if (Json* found = json_member(document, "assets")) assets["assets"] = std::move(*found);
    return Assets(std::make_shared<const Json>(std::move(assets)));
}

// Each project.json's assets as of its stamp. Callers that ask while the
// file is being read wait for that one reading instead of starting their
// own: the page asks for a dozen media files at once.
class RememberedAssets {
public:
    Result<Assets> read(std::string_view project_id) {
        const fs::path folder = TRY(find_project_directory(project_id));
        const fs::path file = project_document_path(folder);
        // Stamped before the read: a write in between is caught by the next call.
        const std::optional<FileStamp> stamp = stamp_of(file);
        if (!stamp) return read_assets_in(folder, project_id);
        std::promise<Result<Assets>> made;
        Reading reading;
        bool mine = false;
        {
            const std::lock_guard held(lock_);
            auto found = remembered_.find(file);
            if (found != remembered_.end() && found->second.stamp == *stamp && found->second.project_id == project_id) {
                reading = found->second.reading;
            } else {
                // A handful of projects are open at a time; those of long ago go.
                if (remembered_.size() >= kMostRemembered) remembered_.clear();
                reading = made.get_future().share();
                remembered_.insert_or_assign(file, Remembered{*stamp, std::string(project_id), reading});
                mine = true;
            }
        }
        if (mine) {
            Result<Assets> assets = read_assets_in(folder, project_id);
            const bool failed = !assets.ok();
            made.set_value(std::move(assets));
            // A failure may pass (a file read while it was replaced): it is not kept.
            if (failed) forget(file, *stamp);
        }
        return reading.get();
    }

private:
    static constexpr std::size_t kMostRemembered = 32;

    struct Remembered {
        FileStamp stamp;
        std::string project_id;
        Reading reading;
    };

    void forget(const fs::path& file, const FileStamp& stamp) {
        const std::lock_guard held(lock_);
        auto found = remembered_.find(file);
        if (found != remembered_.end() && found->second.stamp == stamp) remembered_.erase(found);
    }

    std::mutex lock_;
    std::map<fs::path, Remembered> remembered_;
};

}  // namespace

Result<std::shared_ptr<const Json>> read_project_assets(std::string_view project_id) {
    static auto* remembered = new RememberedAssets();
    return remembered->read(project_id);
}

Result<Json> read_project_asset(std::string_view project_id, std::string_view asset_id) {
    const Assets assets = TRY(read_project_assets(project_id));
    return *TRY(find_project_asset(*assets, asset_id));
}

}  // namespace vantrel::store
