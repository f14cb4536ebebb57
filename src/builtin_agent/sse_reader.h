#pragma once
// Server-sent events as the hosted model streams them: bytes in, the data
// of each finished event out. "data:" lines of one event are joined by line
// feeds, lines starting with ":" are comments (keep-alives), other fields
// are ignored, and an event ends at a blank line. Lines may end in CR LF,
// LF or CR, split anywhere between pieces.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vantrel::builtin_agent {

class SseReader {
public:
    // The data of every event these bytes finish, in order; fails with
    // "云服务响应无效" once one event holds more than 16 MiB.
    Result<std::vector<std::string>> feed(std::string_view bytes);

private:
    void end_line(std::vector<std::string>& events);

    std::string line_;
    std::string data_;
    bool has_data_ = false;
    bool after_cr_ = false;
};

}  // namespace vantrel::builtin_agent
