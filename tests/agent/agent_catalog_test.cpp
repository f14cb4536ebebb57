/*
 * Checks the list of agent kinds that agents() returns: its order, which kinds are available and
 * the detail text of each. A BareMachine is set up before the call, because the answer depends on
 * the programs and settings found there. With nothing installed only viz is available; with
 * programs added, an external kind shows the path in use, or its hint when that path is no
 * program.
 */
#include <gtest/gtest.h>

#include "agent/agent_catalog.h"
#include "base/json.h"
#include "tests/support/bare_machine.h"

namespace vantrel::agent {
namespace {
using testing::BareMachine;

TEST(Agents, ListsTheFourKindsWithTheBuiltInOneAvailable) {
    const BareMachine machine;
    EXPECT_EQ(to_compact_json(agents()),
              R"([{"id":"viz","available":true,"detail":"内置 Ziz · 使用 Vantrel 账户额度"},)"
              R"({"id":"codex","available":false,"detail":"需要 codex-acp 适配器及 Codex 登录"},)"
              R"({"id":"claude","available":false,"detail":"需要 claude-agent-acp 适配器及 Claude 登录"},)"
              R"({"id":"kimi","available":false,"detail":"需要 Kimi CLI，使用 kimi acp"}])");
}

TEST(Agents, AnAvailableExternalKindShowsItsProgramAndAFailedOneItsHint) {
    const BareMachine machine;
    // Placed outside the adapters folder, so that the settings are what leads to it.
    const auto claude = machine.install(machine.root() / "claude-agent-acp");
    machine.install(machine.adapters() / "codex-acp");
    machine.install(machine.adapters() / "kimi");
    // A configured folder hides the installed adapter.
    machine.write_settings(R"({"claudeAcpPath":")" + claude.string() + R"(","kimiPath":")" +
                           machine.root().string() + R"("})");
    const Json list = agents();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(to_compact_json(list[1]), R"({"id":"codex","available":true,"detail":"ACP · )" +
                                            (machine.adapters() / "codex-acp").string() + R"("})");
    EXPECT_EQ(to_compact_json(list[2]),
              R"({"id":"claude","available":true,"detail":"ACP · )" + claude.string() + R"("})");
    EXPECT_EQ(to_compact_json(list[3]), R"({"id":"kimi","available":false,"detail":"需要 Kimi CLI，使用 kimi acp"})");
}

}  // namespace
}  // namespace vantrel::agent
