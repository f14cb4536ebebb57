#pragma once
// A minisign key pair made for the test with the minisign program, and
// signatures made with it, in the forms the update settings and the update
// endpoint carry: base64 of the files' text.

#include <filesystem>
#include <string>

namespace vantrel::testing {

class UpdateSigningKey {
public:
    // Makes a key pair without a password inside `folder`.
    explicit UpdateSigningKey(std::filesystem::path folder);

    // Base64 of the public-key file.
    std::string public_key_setting() const;

    // Base64 of the signature file of `file`, with `trusted_comment`; the
    // legacy form signs the file itself instead of its hash.
    std::string sign(const std::filesystem::path& file, const std::string& trusted_comment, bool legacy = false) const;

private:
    std::filesystem::path folder_;
};

}  // namespace vantrel::testing
