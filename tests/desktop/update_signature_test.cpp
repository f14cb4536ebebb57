/*
 * Signs archives with throwaway keys and checks how verify_update_archive answers each kind of
 * mismatch. The first test keeps the key and varies the signature and the data; the second keeps a
 * good signature and varies the key. Messages are compared in full, so a case passes only when the
 * expected check is the one that refused.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/base64.h"
#include "desktop/update_signature.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"
#include "tests/support/update_signing.h"

namespace vantrel::desktop {
namespace {

namespace fs = std::filesystem;

// Expected when the signed comment has no version field and the last argument of
// verify_update_archive is true.
constexpr const char* kNoVersion =
    "The update signature does not specify the version it was signed for, which `requireSignedVersion` requires. "
    "Re-sign and re-publish this release, or disable `requireSignedVersion`.";
// Both numbers are part of the text: 0.10.17 is what the case signs, 0.10.16 what the loop
// announces. Changing either there means changing it here.
constexpr const char* kOtherVersion =
    "The update was signed for version 0.10.17 but the update endpoint announced version 0.10.16. The endpoint "
    "response may have been tampered with to force installing a different release.";

// The signature file's text with its trusted comment line replaced.
std::string with_trusted_comment(const std::string& base64_signature, const std::string& comment) {
    std::string text = base64_decode(base64_signature).value();
    // The search includes the line break before the words, since "trusted comment: " alone would
    // also match inside "untrusted comment: ". Adding 1 steps over that break to the line's first
    // character.
    const std::size_t start = text.find("\ntrusted comment: ") + 1;
    const std::size_t end = text.find('\n', start);
    // The closing line break lies outside the replaced range and the signature lines are
    // untouched, so the old signature now stands beside a comment it was not made for.
    text.replace(start, end - start, "trusted comment: " + comment);
    return base64_encode(text);
}

TEST(UpdateSignature, ArchivesAreVerifiedAgainstTheBuildsKeyAndTheAnnouncedVersion) {
    testing::TempDir dir;
    const testing::UpdateSigningKey key(dir.path() / "maker");
    const testing::UpdateSigningKey stranger(dir.path() / "stranger");
    const fs::path archive = dir.path() / "vantrel.tar.gz";
    const std::string bytes = "archive bytes \x01\x02\x03";
    // Signing takes the file's path and verifying takes bytes in memory, so the same content is
    // kept in both forms.
    testing::write_text(archive, bytes);
    std::string changed = bytes;
    // Flips one bit of the fourth byte, turning the "h" of "archive" (0x68) into "H" (0x48). The
    // length stays the same and the file on disk keeps the original bytes.
    changed[3] ^= 0x20;

    const std::string signed_version = key.sign(archive, "version:0.10.16");
    const struct {
        const char* name;
        // A function, so that a case which signs for itself does so only when the loop reaches it.
        std::function<std::string()> signature;
        std::string data;
        const char* expected;  // "" when the archive verifies
    } cases[] = {
        {"valid", [&] { return signed_version; }, bytes, ""},
        {"valid among other fields", [&] { return key.sign(archive, "timestamp:1\tversion:0.10.16\tfile:a"); },
         bytes, ""},
        {"legacy Ed", [&] { return key.sign(archive, "version:0.10.16", true); }, bytes, ""},
        {"another key id", [&] { return stranger.sign(archive, "version:0.10.16"); }, bytes,
         "The update was signed with a different key than the update public key"},
        {"a changed archive byte", [&] { return signed_version; }, changed,
         "The update archive does not match its signature"},
        {"a changed archive byte, legacy", [&] { return key.sign(archive, "version:0.10.16", true); }, changed,
         "The update archive does not match its signature"},
        {"a changed trusted comment", [&] { return with_trusted_comment(signed_version, "version:0.10.17"); },
         bytes, "The trusted comment of the update signature does not match its signature"},
        {"no version", [&] { return key.sign(archive, "timestamp:1\tfile:vantrel.tar.gz"); }, bytes, kNoVersion},
        {"version 0.10.17", [&] { return key.sign(archive, "version:0.10.17"); }, bytes, kOtherVersion},
        {"not a signature", [] { return base64_encode("hello\n"); }, bytes,
         "The update signature is not a minisign signature"},
        {"not base64", [] { return std::string("%%%"); }, bytes, "The update signature is not valid base64"},
    };
    for (const auto& c : cases) {
        const Result<void> verified =
            verify_update_archive(key.public_key_setting(), c.signature(), c.data, "0.10.16", true);
        // Success is mapped to the empty text, so one comparison covers both outcomes: a case that
        // verifies although a message is expected fails here as well.
        EXPECT_EQ(verified.ok() ? "" : verified.error().message(), c.expected) << c.name;
    }

    // Without the version requirement only the signature counts.
    EXPECT_TRUE(verify_update_archive(key.public_key_setting(), key.sign(archive, "timestamp:1"), bytes, "0.10.16",
                                      false)
                    .ok());
}

TEST(UpdateSignature, WithoutAKeyNothingVerifies) {
    testing::TempDir dir;
    const testing::UpdateSigningKey key(dir.path() / "maker");
    const fs::path archive = dir.path() / "vantrel.tar.gz";
    testing::write_text(archive, "bytes");
    // Made by a real key for this very archive and version, which leaves the configured key as the
    // only reason to refuse.
    const std::string signature = key.sign(archive, "version:0.10.16");
    const struct {
        std::string key;
        const char* expected;
    } cases[] = {
        {"", "No update public key is configured, so no update can be verified"},
        {base64_encode("untrusted comment: x\nRWQ=\n"), "The update public key is not a minisign public key"},
        {"not base64!", "The update public key is not valid base64"},
    };
    for (const auto& c : cases) {
        const Result<void> verified = verify_update_archive(c.key, signature, "bytes", "0.10.16", true);
        // Has to stop the test, because the next line reads an error that a verified result does
        // not have.
        ASSERT_FALSE(verified.ok()) << c.key;
        EXPECT_EQ(verified.error().message(), c.expected) << c.key;
    }
}

}  // namespace
}  // namespace vantrel::desktop
