/*
 * Checks both sides of a stored session: what is shown when its messages are replayed, and how its
 * JSON text is read and written. The replay tests fill a SavedSession in memory and pass it to
 * build_session_replay. The decoding tests give raw text to decode_saved_session, then the last
 * test goes the other way through saved_session_json. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "builtin_agent/builtin_session.h"
#include "builtin_agent/session_replay.h"

namespace vantrel::builtin_agent {
namespace {

Json user_text(const std::string& text) {
    return Json{{"role", "user"}, {"content", {{{"type", "text"}, {"text", text}}}}};
}

TEST(SessionReplay, OnlyAComposedPromptWithTheMarkerIsCutToTheUsersRequest) {
    const std::string start = "You are the Vantrel video editing assistant.";
    struct Case {
        std::string text;
        std::string shown;
    };
    // The cut needs the whole opening at the very start and a marker after it. It is made at the
    // first marker, so a second one stays in the shown text. Failing either condition leaves the
    // text whole.
    const Case cases[] = {
        {start + "\nContext\nCurrent user request: trim it. Current user request: twice",
         "trim it. Current user request: twice"},
        {start + "\nno marker here", start + "\nno marker here"},
        {"You are the Vantrel", "You are the Vantrel"},
        {"Context first. " + start + " Current user request: x", "Context first. " + start + " Current user request: x"},
    };
    for (const Case& c : cases) {
        SavedSession saved;
        saved.messages = {user_text(c.text)};
        const std::vector<Json> replay = build_session_replay(saved);
        ASSERT_EQ(replay.size(), 1u) << c.text;
        // The stored content is a list of blocks, but an update carries a single block, so there
        // is no index before "text".
        EXPECT_EQ(replay[0]["content"]["text"], c.shown) << c.text;
        EXPECT_EQ(replay[0]["sessionUpdate"], "user_message_chunk");
    }
}

TEST(SessionReplay, MessagesWithoutTextOrOfOtherRolesShowNothing) {
    SavedSession saved;
    // Each message fails for a different reason: its role, content that is a string, no role at
    // all, and a list without a text block.
    saved.messages = {Json{{"role", "system"}, {"content", {{{"type", "text"}, {"text", "rules"}}}}},
                      Json{{"role", "assistant"}, {"content", "not a list"}},
                      Json{{"content", {{{"type", "text"}, {"text", "no role"}}}}},
                      Json{{"role", "user"}, {"content", {{{"type", "image"}, {"data", "…"}}}}}};
    EXPECT_TRUE(build_session_replay(saved).empty());
}

TEST(SavedSessionDecoding, RequiredMembersKindsAndRepeatedKeys) {
    // Left without its closing brace so that a case can append members.
    const std::string head = R"({"project_id":"p","identity":{},"messages":[])";
    struct Case {
        std::string text;
        const char* error;  // nullptr: decodes; "": fails with the JSON reader's own message
    };
    // Null is accepted for `provider_model` and `pending` but not for `updates`, and an unknown
    // member is ignored. A member missing inside `pending` is reported by its bare name.
    const Case cases[] = {
        {head + "}", nullptr},
        {head + R"(,"provider_model":null,"pending":null,"updates":[],"extra":1})", nullptr},
        {R"({"project_id":"p","identity":{},"messages":[],"messages":[]})", ""},
        {R"({"identity":{},"messages":[]})", "missing field `project_id`"},
        {R"({"project_id":"p","messages":[]})", "missing field `identity`"},
        {head + R"(,"pending":{"prompt":"a","text":"b"}})", "missing field `tools`"},
        {head + R"(,"provider_model":3})", "invalid type for `provider_model`: expected a string or null"},
        {head + R"(,"updates":null})", "invalid type for `updates`: expected an array"},
        {"[]", "invalid type: expected a session object"},
    };
    for (const Case& c : cases) {
        auto decoded = decode_saved_session(c.text);
        if (!c.error) {
            EXPECT_TRUE(decoded.ok()) << c.text << decoded.error().message();
            continue;
        }
        ASSERT_FALSE(decoded.ok()) << c.text;
        // An empty string stops at its terminator here, so the reader's own wording is not
        // compared.
        if (*c.error) EXPECT_EQ(decoded.error().message(), c.error);
    }
}

TEST(SavedSessionDecoding, WritingPutsTheMembersInTheirOrderWithNullsForWhatIsAbsent) {
    SavedSession saved;
    saved.project_id = "p";
    saved.identity = Json{{"runtime", "viz"}};
    saved.pending = PendingTurn{"ask", "half", {Json{{"tool", "x"}}}};
    // Compared as text so that member order counts as well as values.
    EXPECT_EQ(to_compact_json(saved_session_json(saved)),
              R"({"project_id":"p","identity":{"runtime":"viz"},"messages":[],"provider_model":null,)"
              R"("pending":{"prompt":"ask","text":"half","tools":[{"tool":"x"}]},"updates":[]})");
}

}  // namespace
}  // namespace vantrel::builtin_agent
