#pragma once
// The signature of an update archive: a minisign signature file checked
// against the minisign public key of the build. Both arrive as base64 of the
// files' text, the way the update settings and the endpoint carry them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantrel::desktop {

struct MinisignPublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

// The key of a public-key file ("untrusted comment: …" and the key line).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_key_file);

// Checks the signature of `data` ("ED": over its BLAKE2b-512 hash, legacy
// "Ed": over the data itself) and the global signature over the signature
// and the trusted comment; answers the trusted comment.
Result<std::string> verify_minisign_signature(const MinisignPublicKey& key, std::string_view base64_signature_file,
                                              std::string_view data);

// The trusted comment must name "version:<version>" equal to the version
// the endpoint announced.
Result<void> require_signed_version(std::string_view trusted_comment, std::string_view announced_version);

// All three: the key of the build, the signature, and the signed version
// when the settings require it.
Result<void> verify_update_archive(std::string_view base64_key_file, std::string_view base64_signature_file,
                                   std::string_view data, std::string_view announced_version,
                                   bool require_version);

}  // namespace vantrel::desktop
