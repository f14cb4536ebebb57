/*
 * Runs the minisign program to make a key pair in one folder and to sign files with it. The
 * constructor leaves key.pub and key.sec there; the other two methods read them by those names, so
 * the folder must outlive the object.
 */
#include "tests/support/update_signing.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/process.h"
#include "base/runtime.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

void run_minisign(std::vector<std::string> args) {
    auto ran = block_on(run_process(ProcessSpec{.program = "minisign", .args = std::move(args)}));
    // A failed ASSERT returns from this void helper only; the caller carries on with the test
    // already marked as failed.
    ASSERT_TRUE(ran.ok()) << ran.error().message();
    ASSERT_TRUE(ran->status.success()) << ran->stderr_bytes << ran->stdout_bytes;
}

}  // namespace

UpdateSigningKey::UpdateSigningKey(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    // -W makes the secret key without a password, so no prompt can block the test.
    run_minisign({"-G", "-W", "-f", "-p", (folder_ / "key.pub").string(), "-s", (folder_ / "key.sec").string()});
}

std::string UpdateSigningKey::public_key_setting() const { return base64_encode(read_text(folder_ / "key.pub")); }

std::string UpdateSigningKey::sign(const std::filesystem::path& file, const std::string& trusted_comment,
                                   bool legacy) const {
    // The signature goes to the key folder, not beside the signed file.
    const std::filesystem::path signature = folder_ / (file.filename().string() + ".minisig");
    std::vector<std::string> args{"-S", "-s", (folder_ / "key.sec").string(), "-m", file.string(),
                                  "-x", signature.string(), "-t", trusted_comment};
    if (legacy) args.push_back("-l");
    run_minisign(std::move(args));
    return base64_encode(read_text(signature));
}

}  // namespace vantrel::testing
