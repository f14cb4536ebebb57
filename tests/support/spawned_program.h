#pragma once
// The built program run as a child with all three streams on pipes, the way
// a shell or an MCP client runs it.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/built_programs.h"

namespace vantrel::testing {

struct Finished {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

class SpawnedProgram {
public:
    // Starts the program with `args` (argv[1] on) in the current environment;
    // `program` is this build's vantrel unless a test runs a copy of it.
    explicit SpawnedProgram(const std::vector<std::string>& args, const std::string& program = kVantrelProgram);
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    pid_t pid() const noexcept { return pid_; }
    void write(const std::string& bytes);
    // Writes `line` and a line feed.
    void send(const std::string& line) { write(line + "\n"); }
    // The next line of standard output without its feed; nullopt at end of
    // output or when nothing came within `patience` (a safety net only).
    std::optional<std::string> read_line(std::chrono::milliseconds patience = std::chrono::seconds(60));
    void close_input();
    void signal(int number);
    // Whether the child has ended, without reaping it (finish still can).
    bool ended() const;
    // Closes input (unless told not to), reads both streams to their end,
    // and reaps the child.
    Finished finish(bool close_input_first = true);

private:
    bool fill(std::chrono::milliseconds patience);

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string out_buffer_;
    bool out_ended_ = false;
};

// Runs the program to its end with empty input.
Finished run_program(const std::vector<std::string>& args, const std::string& program = kVantrelProgram);

}  // namespace vantrel::testing
