#pragma once
// The programs of this build that tests run. A suite that uses one depends
// on its target in tests/CMakeLists.txt, so that it never runs a stale one.

namespace vantrel::testing {

inline constexpr const char* kVantrelProgram = VANTREL_BINARY_DIR "/src/cli/vantrel";
inline constexpr const char* kRecognizerProgram = VANTREL_BINARY_DIR "/src/cli/vantrel-recognizer";
inline constexpr const char* kFakeAcpAgentProgram = VANTREL_BINARY_DIR "/tests/vantrel-fake-acp-agent";
inline constexpr const char* kFakeMcpServerProgram = VANTREL_BINARY_DIR "/tests/vantrel-fake-mcp-server";
inline constexpr const char* kDesktopHarnessProgram =
    VANTREL_BINARY_DIR "/tests/desktop/harness/vantrel-desktop-harness";
inline constexpr const char* kShellHarnessProgram = VANTREL_BINARY_DIR "/tests/shell/harness/vantrel-shell-harness";

}  // namespace vantrel::testing
