/*
 * Streams indented JSON to a descriptor through a bounded buffer instead of building the whole
 * text first. The serializer pushes its output into DescriptorOutput, which writes whenever the
 * buffer would overflow; finish has to come last, as it writes the tail and reports the first
 * failure.
 */
#include "base/pretty_json_output.h"

#include <memory>
#include <optional>
#include <string>

#include "base/files.h"

namespace vantrel {
namespace {

constexpr std::size_t kBufferBytes = 256 << 10;

// Keeps the first write failure and drops everything after it: the
// serializer cannot be told to stop.
class DescriptorOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit DescriptorOutput(int fd) : fd_(fd) { buffer_.reserve(kBufferBytes); }

    void write_character(char c) override {
        if (buffer_.size() == kBufferBytes) flush();
        buffer_.push_back(c);
    }

    void write_characters(const char* text, std::size_t length) override {
        if (buffer_.size() + length > kBufferBytes) flush();
        // A piece this large skips the buffer, which is empty by now, so the byte order holds.
        if (length >= kBufferBytes) return pass_on(std::string_view(text, length));
        buffer_.append(text, length);
    }

    Result<void> finish() {
        flush();
        if (failure_) return std::move(*failure_);
        return {};
    }

private:
    void flush() {
        pass_on(buffer_);
        // Cleared even after a failure, so the buffer stays bounded while the serializer runs on.
        buffer_.clear();
    }

    void pass_on(std::string_view bytes) {
        if (failure_ || bytes.empty()) return;
        if (Result<void> written = write_all(fd_, bytes); !written.ok()) failure_ = std::move(written).error();
    }

    int fd_;
    std::string buffer_;
    std::optional<Error> failure_;
};

}  // namespace

Result<void> write_pretty_json(int fd, const Json& value) {
    auto output = std::make_shared<DescriptorOutput>(fd);
    // Invalid UTF-8 is written as a replacement character instead of throwing.
    nlohmann::detail::serializer<Json> serializer(output, ' ', Json::error_handler_t::replace);
    serializer.dump(value, true, false, 2);
    return output->finish();
}

}  // namespace vantrel
