// Times list_skills over a user root of 4,000 entries against a plain
// std::filesystem walk of the same tree: agents list skills on every lookup,
// and nothing is cached, so the scan's cost over the bare walk is what each
// call pays.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/json.h"
#include "skills/skill_reading.h"
#include "tests/support/skill_files.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace {

namespace fs = std::filesystem;

// 40 group folders, each with 25 skill folders and 74 plain files: 4,000 entries.
void build_tree(const fs::path& root) {
    for (int group = 0; group < 40; ++group) {
        const fs::path folder = root / ("group-" + std::to_string(group));
        for (int skill = 0; skill < 25; ++skill) {
            const std::string name = "skill-" + std::to_string(group) + "-" + std::to_string(skill);
            vantrel::testing::write_skill(folder / name, name, "Benchmark skill " + name + ".");
        }
        for (int file = 0; file < 74; ++file)
            vantrel::testing::write_text(folder / ("note-" + std::to_string(file) + ".txt"), "note\n");
    }
}

std::size_t plain_walk(const fs::path& root) {
    std::size_t entries = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) ++entries;
    return entries;
}

template <typename Body>
double time_per_call(int rounds, Body&& body, std::size_t& sink) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) sink += body();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / rounds;
}

}  // namespace

int main() {
    vantrel::testing::TempDir dir;
    ::setenv("VANTREL_HOME", (dir.path() / "data").c_str(), 1);
    ::setenv("HOME", (dir.path() / "home").c_str(), 1);
    ::unsetenv("VANTREL_AGENT_KIND");
    const fs::path root = dir.path() / "data" / "skills";
    build_tree(root);

    constexpr int kRounds = 20;
    std::size_t sink = 0;
    const double walk = time_per_call(kRounds, [&] { return plain_walk(root); }, sink);
    const double listing = time_per_call(
        kRounds, [] { return vantrel::skills::list_skills(std::nullopt, std::nullopt, false).value().size(); }, sink);
    std::printf("plain std::filesystem walk (every entry)  %8.2f ms per call\n", walk);
    std::printf("list_skills (1,000 skills, 4,000 entries) %8.2f ms per call\n", listing);
    std::printf("ratio list_skills / plain walk            %8.2f   (checksum %zu)\n", listing / walk, sink);
    return 0;
}
