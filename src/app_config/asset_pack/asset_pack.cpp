// The build's tool for embedded files. Runs on the build machine only:
//
//   vantrel-asset-pack compress <file> <output>
//       brotli-compresses one file.
//   vantrel-asset-pack table <output.cpp> <function> <manifest>
//       writes the C++ source of an asset table. The manifest has one line a
//       row, fields separated by tabs: "asset", the path and the compressed
//       file; or "script-hash" and a script whose SHA-256 every page admits.
//   vantrel-asset-pack rgba <file.png> <width> <height> <output>
//       decodes a PNG of exactly that size into raw RGBA, rows from the top.
//   vantrel-asset-pack blob <output.cpp> <function> <file>
//       writes the C++ source of a function that returns the file's bytes.
//
// Sources it writes link the bytes with `.incbin`, so that megabytes of data
// never pass through the compiler as array literals.

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_config/asset_table.h"

namespace {
namespace fs = std::filesystem;

// Text and already-compressed files alike; window 24 lets a large font find
// repeats across its whole body.
constexpr int brotli_quality = 9;
constexpr int brotli_window_bits = 24;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Written beside the target and renamed over it, so that an interrupted
// build never leaves half a file that a later build takes as done.
void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto end = line.find(separator, start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

void compress(const fs::path& input, const fs::path& output) {
    const std::string bytes = read_file(input);
    std::string compressed(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    std::size_t size = compressed.size();
    if (!BrotliEncoderCompress(brotli_quality, brotli_window_bits, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<std::uint8_t*>(compressed.data())))
        fail("brotli could not compress " + input.string());
    compressed.resize(size);
    write_file(output, compressed);
}

std::string sha256(const fs::path& file) {
    const std::string bytes = read_file(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr))
        fail("cannot hash " + file.string());
    return std::string(reinterpret_cast<const char*>(digest), digest_size);
}

std::string script_hash_source(const fs::path& script) {
    const std::string digest = sha256(script);
    std::string base64(4 * ((digest.size() + 2) / 3) + 1, '\0');
    base64.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                                           reinterpret_cast<const unsigned char*>(digest.data()),
                                                           static_cast<int>(digest.size()))));
    return "'sha256-" + base64 + "'";
}

std::string hex(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        text += pair;
    }
    return text;
}

// A C++ string literal of any bytes; octal escapes, which end after three
// digits, so that a following digit is never taken into the escape.
std::string cpp_literal(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
            literal += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            literal += escape;
        }
    }
    return literal + "\"";
}

// The assembler's quoted form of a file name, itself inside a C++ literal.
std::string incbin_line(const fs::path& file) {
    std::string quoted = "\"";
    for (const char c : file.string()) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return ".incbin " + quoted + "\"\n";
}

struct QualifiedName {
    std::string space;  // empty for the global namespace
    std::string name;
};

QualifiedName split_function(const std::string& function) {
    const auto last = function.rfind("::");
    if (last == std::string::npos) return {"", function};
    return {function.substr(0, last), function.substr(last + 2)};
}

std::string symbol_prefix(const std::string& function) {
    std::string prefix = "vantrel_embedded_";
    for (const char c : function) prefix += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return prefix;
}

// One read-only section holding each file between a start symbol and the
// next; hidden, so that the references stay inside the executable. Each
// file's digest stands in the text, so that a compiler cache, which never
// reads the included files, sees new bytes as a new source.
std::string assembly_block(const std::string& prefix, const std::vector<fs::path>& files) {
    std::string assembly = ".pushsection .rodata." + prefix + ",\"a\",@progbits\n";
    for (std::size_t index = 0; index < files.size(); ++index) {
        const std::string symbol = prefix + "_" + std::to_string(index);
        assembly += "# sha256 " + hex(sha256(files[index])) + "\n.balign 16\n.globl " + symbol + "\n.hidden " +
                    symbol + "\n" + symbol + ":\n" + incbin_line(files[index]);
    }
    assembly += ".popsection\n";
    return "asm(" + cpp_literal(assembly) + ");\n";
}

std::string extern_declarations(const std::string& prefix, std::size_t count) {
    std::string declarations = "extern \"C\" {\n";
    for (std::size_t index = 0; index < count; ++index)
        declarations += "extern const std::uint8_t " + prefix + "_" + std::to_string(index) + "[];\n";
    return declarations + "}\n";
}

std::string open_namespace(const QualifiedName& function) {
    return function.space.empty() ? "" : "namespace " + function.space + " {\n";
}
std::string close_namespace(const QualifiedName& function) {
    return function.space.empty() ? "" : "}  // namespace " + function.space + "\n";
}

struct ManifestAsset {
    std::string path;
    fs::path compressed;
    std::size_t compressed_size = 0;
};

void write_table(const fs::path& output, const std::string& function, const fs::path& manifest) {
    std::vector<ManifestAsset> assets;
    std::vector<std::string> script_hashes;
    std::istringstream lines(read_file(manifest));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        const auto fields = split(line, '\t');
        if (fields[0] == "asset" && fields.size() == 3) {
            assets.push_back({fields[1], fields[2], fs::file_size(fields[2])});
        } else if (fields[0] == "script-hash" && fields.size() == 2) {
            script_hashes.push_back(script_hash_source(fields[1]));
        } else {
            fail("unreadable manifest line: " + line);
        }
    }
    std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    for (std::size_t index = 1; index < assets.size(); ++index)
        if (assets[index].path == assets[index - 1].path) fail("path listed twice: " + assets[index].path);

    std::size_t bucket_count = 1;
    while (bucket_count < 2 * assets.size()) bucket_count *= 2;
    std::vector<std::uint32_t> buckets(bucket_count, 0);
    for (std::size_t index = 0; index < assets.size(); ++index) {
        auto bucket = vantrel::app_config::asset_path_hash(assets[index].path) & (bucket_count - 1);
        while (buckets[bucket] != 0) bucket = (bucket + 1) & (bucket_count - 1);
        buckets[bucket] = static_cast<std::uint32_t>(index + 1);
    }

    const QualifiedName name = split_function(function);
    const std::string prefix = symbol_prefix(function);
    std::vector<fs::path> files;
    for (const auto& asset : assets) files.push_back(asset.compressed);

    std::string source = "// Generated by vantrel-asset-pack; do not edit.\n"
                         "#include <cstdint>\n#include \"app_config/asset_table.h\"\n\n";
    source += assembly_block(prefix, files) + extern_declarations(prefix, files.size());
    source += "\nnamespace {\nusing vantrel::app_config::EmbeddedAsset;\n";
    // An empty folder still yields valid arrays: one unused element each.
    source += "constexpr EmbeddedAsset assets[] = {\n";
    for (std::size_t index = 0; index < assets.size(); ++index)
        source += "    {" + cpp_literal(assets[index].path) + ", " + prefix + "_" + std::to_string(index) + ", " +
                  std::to_string(assets[index].compressed_size) + "},\n";
    if (assets.empty()) source += "    {},\n";
    source += "};\nconstexpr std::uint32_t buckets[] = {";
    for (std::size_t index = 0; index < buckets.size(); ++index)
        source += (index % 16 == 0 ? "\n    " : " ") + std::to_string(buckets[index]) + ",";
    source += "\n};\nconstexpr std::string_view script_hashes[] = {\n";
    for (const auto& hash : script_hashes) source += "    " + cpp_literal(hash) + ",\n";
    if (script_hashes.empty()) source += "    {},\n";
    source += "};\n}  // namespace\n\n" + open_namespace(name);
    source += "vantrel::app_config::AssetTable " + name.name + "() {\n";
    source += "    return {std::span(assets, " + std::to_string(assets.size()) + "), buckets, std::span(script_hashes, " +
              std::to_string(script_hashes.size()) + ")};\n}\n";
    source += close_namespace(name);
    write_file(output, source);
}

void write_blob(const fs::path& output, const std::string& function, const fs::path& file) {
    const QualifiedName name = split_function(function);
    const std::string prefix = symbol_prefix(function);
    const auto size = fs::file_size(file);
    std::string source = "// Generated by vantrel-asset-pack; do not edit.\n#include <cstdint>\n#include <span>\n\n";
    source += assembly_block(prefix, {file}) + extern_declarations(prefix, 1) + "\n" + open_namespace(name);
    source += "std::span<const std::uint8_t> " + name.name + "() {\n    return {" + prefix + "_0, " +
              std::to_string(size) + "};\n}\n" + close_namespace(name);
    write_file(output, source);
}

void decode_rgba(const fs::path& input, unsigned width, unsigned height, const fs::path& output) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string bytes = read_file(input);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        fail(input.string() + ": " + image.message);
    if (image.width != width || image.height != height) {
        png_image_free(&image);
        fail(input.string() + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
             ", not " + std::to_string(width) + " x " + std::to_string(height));
    }
    image.format = PNG_FORMAT_RGBA;
    std::string pixels(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        fail(input.string() + ": " + image.message);
    write_file(output, pixels);
}

int run(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "compress") {
        compress(args[1], args[2]);
    } else if (args.size() == 4 && args[0] == "table") {
        write_table(args[1], args[2], args[3]);
    } else if (args.size() == 5 && args[0] == "rgba") {
        decode_rgba(args[1], std::stoul(args[2]), std::stoul(args[3]), args[4]);
    } else if (args.size() == 4 && args[0] == "blob") {
        write_blob(args[1], args[2], args[3]);
    } else {
        std::cerr << "usage: vantrel-asset-pack compress|table|rgba|blob ...\n";
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "vantrel-asset-pack: " << error.what() << "\n";
        return 1;
    }
}
