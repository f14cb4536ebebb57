/*
 * Runs the built program's import_video tool on a clip and takes the new project's id from the
 * JSON it prints.
 */
#include "tests/support/imported_clip.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "tests/support/spawned_program.h"

namespace vantrel::testing {

std::string import_clip(const std::filesystem::path& clip) {
    const Finished imported = run_program({"tool", "import_video", R"({"path":")" + clip.string() + "\"}"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    auto project = parse_json(imported.out);
    EXPECT_TRUE(project.ok()) << imported.out;
    // The expectations above do not stop the function, so unparsable output fails the test and
    // gives an empty id.
    return project.ok() ? (*project)["id"].get<std::string>() : std::string();
}

}  // namespace vantrel::testing
