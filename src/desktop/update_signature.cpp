/*
 * Decides whether an update archive may be installed, using minisign keys and signatures that
 * arrive as base64 of the whole text file. verify_update_archive parses the key, checks the
 * signature over the archive, then the second signature over the trusted comment, and on request
 * compares the version named in that comment. The first failing check ends the work with its own
 * message. The order matters: the comment is returned for reading only after its signature has
 * matched.
 */
#include "desktop/update_signature.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "base/base64.h"

namespace vantrel::desktop {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kVersionKey = "version:";

// sodium_init answers 1 when the library is already initialised, so only a negative result is a
// failure and repeated calls are fine.
Result<void> sodium_ready() {
    if (sodium_init() < 0) return Error("The signature library could not be initialised");
    return ok();
}

// The lines of a minisign file, without their line ends.
std::vector<std::string> file_lines(std::string_view text) {
    std::vector<std::string> lines;
    // "a\r\nb\n" gives "a" and "b": the final line end adds no empty line, while a blank line in
    // the middle is kept and counts towards the positions the callers index.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

Result<std::string> decoded_file(std::string_view base64_text, std::string_view what) {
    auto text = base64_decode(base64_text);
    if (!text.ok()) return Error("The " + std::string(what) + " is not valid base64");
    return std::move(*text);
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_key_file) {
    // An empty key stops the update with its own message instead of skipping the verification.
    if (base64_key_file.empty()) return Error("No update public key is configured, so no update can be verified");
    const std::string text = TRY(decoded_file(base64_key_file, "update public key"));
    const std::vector<std::string> lines = file_lines(text);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix))
        return Error("The update public key is not a minisign public key");
    auto bytes = base64_decode(lines[1]);
    // The 42 bytes are 2 for the algorithm "Ed", 8 for the key id and 32 for the Ed25519 key,
    // hence the offsets 2 and 10 below.
    if (!bytes.ok() || bytes->size() != 42 || bytes->compare(0, 2, "Ed") != 0)
        return Error("The update public key is not a minisign public key");
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), bytes->data() + 2, key.key_id.size());
    std::memcpy(key.key.data(), bytes->data() + 10, key.key.size());
    return key;
}

Result<std::string> verify_minisign_signature(const MinisignPublicKey& key, std::string_view base64_signature_file,
                                              std::string_view data) {
    TRY(sodium_ready());
    const std::string text = TRY(decoded_file(base64_signature_file, "update signature"));
    const std::vector<std::string> lines = file_lines(text);
    if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
        return Error("The update signature is not a minisign signature");
    auto signature = base64_decode(lines[1]);
    auto global_signature = base64_decode(lines[3]);
    // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature itself. The
    // sizes must be settled before the raw pointers below read at fixed offsets.
    if (!signature.ok() || signature->size() != 74 || !global_signature.ok() ||
        global_signature->size() != crypto_sign_BYTES)
        return Error("The update signature is not a minisign signature");
    const std::string algorithm = signature->substr(0, 2);
    if (algorithm != "ED" && algorithm != "Ed") return Error("The update signature uses an unknown algorithm");
    // The key id only tells which key was used, so a mismatch can be reported more clearly than a
    // failed verification; it proves nothing by itself.
    if (std::memcmp(key.key_id.data(), signature->data() + 2, key.key_id.size()) != 0)
        return Error("The update was signed with a different key than the update public key");

    const auto* signature_bytes = reinterpret_cast<const unsigned char*>(signature->data() + 10);
    const auto* message = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t message_length = data.size();
    // Declared outside the branch because `message` may point into it until the verification
    // below.
    unsigned char digest[crypto_generichash_BYTES_MAX];
    // "ED" signs the 64-byte BLAKE2b hash of the archive, "Ed" the archive bytes themselves.
    if (algorithm == "ED") {
        crypto_generichash(digest, sizeof digest, message, message_length, nullptr, 0);
        message = digest;
        message_length = sizeof digest;
    }
    if (crypto_sign_verify_detached(signature_bytes, message, message_length, key.key.data()) != 0)
        return Error("The update archive does not match its signature");

    const std::string trusted_comment = lines[2].substr(kTrustedPrefix.size());
    // The global signature covers the 64 raw signature bytes followed by the comment text without
    // its prefix, which ties the comment to this one archive signature.
    std::string signed_comment(reinterpret_cast<const char*>(signature_bytes), crypto_sign_BYTES);
    signed_comment += trusted_comment;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global_signature->data()),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.key.data()) != 0)
        return Error("The trusted comment of the update signature does not match its signature");
    return trusted_comment;
}

Result<void> require_signed_version(std::string_view trusted_comment, std::string_view announced_version) {
    // minisign separates the fields of a trusted comment with tabs; people
    // writing one by hand use spaces.
    std::string_view rest = trusted_comment;
    // With "file:app.tgz\tversion:1.2.0" the first field is skipped and the second gives "1.2.0".
    // The first version field decides, and the comparison is exact text, so an announced "v1.2.0"
    // is refused.
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        // With no blank left, the field runs to the end of the text. It is never empty, since
        // `rest` starts at a non-blank here, so each round makes progress.
        const std::string_view field = rest.substr(0, rest.find_first_of(" \t"));
        rest.remove_prefix(field.size());
        if (!field.starts_with(kVersionKey)) continue;
        const std::string_view signed_version = field.substr(kVersionKey.size());
        if (signed_version == announced_version) return ok();
        return Error("The update was signed for version " + std::string(signed_version) +
                     " but the update endpoint announced version " + std::string(announced_version) +
                     ". The endpoint response may have been tampered with to force installing a different release.");
    }
    return Error(
        "The update signature does not specify the version it was signed for, which `requireSignedVersion` "
        "requires. Re-sign and re-publish this release, or disable `requireSignedVersion`.");
}

Result<void> verify_update_archive(std::string_view base64_key_file, std::string_view base64_signature_file,
                                   std::string_view data, std::string_view announced_version,
                                   bool require_version) {
    const MinisignPublicKey key = TRY(parse_minisign_public_key(base64_key_file));
    const std::string trusted_comment = TRY(verify_minisign_signature(key, base64_signature_file, data));
    // Without `require_version` the announced version is not compared with anything here.
    if (require_version) TRY(require_signed_version(trusted_comment, announced_version));
    return ok();
}

}  // namespace vantrel::desktop
