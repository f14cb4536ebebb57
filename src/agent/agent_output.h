#pragma once
// An agent's standard output as the ACP connection reads it: a buffered
// reader whose reads never wait, and a readiness wait, so that a read given
// up for another wake-up source loses no byte. Bytes read past a line stay
// buffered, in order, for the next line.

#include <cstddef>
#include <string>

#include "base/line_splitter.h"
#include "base/process.h"
#include "base/result.h"
#include "base/runtime.h"

namespace vantrel::agent {

enum class OutputState {
    line,     // a complete line (with its feed, or the last bytes at the end)
    ended,    // nothing more will come
    waiting,  // no complete line yet
};

class AgentOutput {
public:
    explicit AgentOutput(Pipe pipe);

    // Moves the next complete line into `line` when the buffer and what the
    // pipe holds now make one; `splitter` holds the line being received.
    // Fails with the splitter's message for an over-long line, or with the
    // system's text of a failed read.
    Result<OutputState> poll_line(LineSplitter& splitter, std::string& line);
    // Completes when the pipe has bytes or its end to read; cancellable.
    Task<void> wait_readable();

private:
    Pipe pipe_;
    std::string buffered_;
    std::size_t offset_ = 0;  // bytes of buffered_ already given to the splitter
    bool ended_ = false;
};

}  // namespace vantrel::agent
