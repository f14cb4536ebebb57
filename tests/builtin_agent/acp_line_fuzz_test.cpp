// `vantrel acp` fed lines that are no well-formed request: each known
// crasher in a fresh server, then a few thousand seeded random and mutated
// lines in one. Every line gets the answer JSON-RPC owes it (or none), and
// the server stays up and ends cleanly at the end of its input.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "tests/support/scoped_env.h"
#include "tests/support/spawned_program.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"

namespace vantrel::testing {
namespace {

// The answer a line is owed: its id, and the error code when the protocol
// fixes it (a request proper may be answered with a result or any error).
struct Owed {
    // Null when the line could not be parsed, or when its id is missing or is not a string, number
    // or null.
    Json id;
    // Empty for a proper request, where a result and any error code are both acceptable.
    std::optional<std::int64_t> code;
};

bool is_usable_id(const Json& id) { return id.is_string() || id.is_number() || id.is_null(); }

// Works out the answer from the line alone, without asking the server. The order of the checks
// decides mixed cases: the method is looked at before the id, so {"method":7,"id":"b"} counts as
// having no method and is owed -32600 under id "b", while a proper method with an object as id is
// owed -32600 under a null id.
std::optional<Owed> owed_answer(std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return std::nullopt;
    auto parsed = parse_json(line);
    if (!parsed.ok()) return Owed{nullptr, -32700};
    const Json& message = *parsed;
    const Json* id = json_member(message, "id");
    // Arrays and plain values end up here too, so a batch is owed one -32600 with a null id and
    // not an answer for each entry.
    if (!json_string_member(message, "method")) {
        // Something shaped like an answer is not answered in turn, whatever id it carries.
        if (json_member(message, "result") || json_member(message, "error")) return std::nullopt;
        return Owed{id && is_usable_id(*id) ? *id : Json(nullptr), -32600};
    }
    // A method without an id is a notification. An explicit null is still an id and is owed an
    // answer.
    if (!id) return std::nullopt;
    if (!is_usable_id(*id)) return Owed{nullptr, -32600};
    return Owed{*id, std::nullopt};
}

// Empty when `line` is a JSON-RPC answer carrying what `owed` asks for.
std::string answer_fault(const std::string& line, const Owed& owed) {
    auto parsed = parse_json(line);
    if (!parsed.ok()) return "not JSON";
    const Json& answer = *parsed;
    if (!answer.is_object()) return "not an object";
    const std::string* version = json_string_member(answer, "jsonrpc");
    if (!version || *version != "2.0") return "no \"jsonrpc\":\"2.0\"";
    const Json* id = json_member(answer, "id");
    if (!id || !json_values_equal(*id, owed.id)) return "id is not " + to_compact_json(owed.id);
    const Json* result = json_member(answer, "result");
    const Json* error = json_member(answer, "error");
    // Equal truth values mean both members are there or neither is; JSON-RPC wants exactly one.
    if ((result != nullptr) == (error != nullptr)) return "not exactly one of result and error";
    if (result) return owed.code ? "a result where an error is owed" : "";
    const Json* code = json_member(*error, "code");
    if (!code || !code->is_number_integer()) return "error without an integer code";
    if (!json_string_member(*error, "message")) return "error without a message";
    if (owed.code && code->get<std::int64_t>() != *owed.code) return "code is not " + std::to_string(*owed.code);
    return "";
}

// Seeded lines: message-shaped objects, arbitrary values, and byte edits of
// both, never holding a line feed.
class LineGenerator {
public:
    // The seed repeats the same lines with the same standard library. Another library may map the
    // generator's numbers to ranges differently and give other lines.
    explicit LineGenerator(std::uint32_t seed) : random_(seed) {}

    // A quarter of the lines are arbitrary values, a quarter are messages, and half are edited
    // text, which starts from a message two times in three.
    std::string next() {
        switch (pick(4)) {
            case 0: return to_compact_json(value(3));
            case 1: return to_compact_json(message());
            default: return mutated(to_compact_json(pick(3) ? message() : value(3)));
        }
    }

private:
    // `count` must be at least 1: for 0 the upper bound would wrap round to the largest size_t. A
    // bare pick(n) used as a condition is true n - 1 times in n.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
    template <typename T, std::size_t N>
    const T& one_of(const std::array<T, N>& choices) { return choices[pick(N)]; }

    std::string text() {
        static constexpr std::array<const char*, 10> kTexts = {
            "", "a", "2.0", "session/new", "示例", "\xF0\x9F\x8E\xAC", "\\", "\"quoted\"", " ", "\t\x01"};
        return one_of(kTexts);
    }

    Json scalar() {
        switch (pick(8)) {
            case 0: return nullptr;
            case 1: return pick(2) == 0;
            case 2: return static_cast<std::int64_t>(pick(2000)) - 1000;
            case 3: return std::uint64_t{18446744073709551615u};
            // Written as a subtraction because 9223372036854775808 does not fit the signed type
            // before the minus is applied.
            case 4: return std::int64_t{-9223372036854775807 - 1};
            case 5: return 0.5 + static_cast<double>(pick(100));
            default: return text();
        }
    }

    // `depth` bounds the recursion: at 0 only a scalar can come out. A container gets up to three
    // entries, and an object may end with fewer when a key is drawn twice.
    Json value(int depth) {
        if (depth == 0 || pick(3) == 0) return scalar();
        Json made = pick(2) ? Json::array() : Json::object();
        for (std::size_t i = pick(4); i > 0; --i) {
            if (made.is_array()) made.push_back(value(depth - 1));
            else made[key()] = value(depth - 1);
        }
        return made;
    }

    std::string key() {
        static constexpr std::array<const char*, 12> kKeys = {"jsonrpc", "id",        "method",          "params",
                                                             "result",  "error",     "sessionId",       "prompt",
                                                             "cwd",     "mcpServers", "protocolVersion", "x"};
        return one_of(kKeys);
    }

    // Fields are left out or given a wrong shape at random, so that requests fail at different
    // points of the server's checks.
    Json params() {
        Json made = Json::object();
        if (pick(2)) made["sessionId"] = pick(2) ? Json(text()) : value(1);
        if (pick(2)) made["prompt"] = pick(2) ? Json::array({Json{{"type", "text"}, {"text", text()}}}) : value(2);
        if (pick(2)) made["protocolVersion"] = pick(2) ? Json(1) : scalar();
        if (pick(3) == 0) made["mcpServers"] = value(2);
        if (pick(3) == 0) made["cwd"] = value(1);
        return made;
    }

    Json message() {
        static constexpr std::array<const char*, 8> kMethods = {"initialize",   "session/new",    "session/load",
                                                                "session/prompt", "session/cancel", "session/fork",
                                                                "",             "initialize\x7f"};
        Json made = Json::object();
        // owed_answer does not look at this member, so a wrong or missing version leaves the
        // expected answer unchanged.
        if (pick(5)) made["jsonrpc"] = pick(5) ? Json("2.0") : scalar();
        // value(1) can be an array or object, which gives a request whose id cannot be used.
        if (pick(4)) made["id"] = pick(2) ? Json(static_cast<std::int64_t>(pick(100))) : value(1);
        if (pick(6)) made["method"] = pick(5) ? Json(one_of(kMethods)) : value(1);
        if (pick(3)) made["params"] = pick(3) ? params() : value(2);
        // Matters for the expected answer only when the method is missing or no string: the line
        // then counts as an answer and is owed nothing.
        if (pick(8) == 0) made[pick(2) ? "result" : "error"] = value(1);
        return made;
    }

    std::string mutated(std::string line) {
        // A line feed must stay out of these bytes. It would split one line in two, and the
        // answers would no longer pair with the lines sent. The last two bytes make invalid UTF-8.
        static constexpr std::string_view kBytes = "{}[]\":,0123456789-.+eE truefalsn\\/u\t\x7f\xff\xc3";
        // Makes one to three edits, and stops early once the line is empty, since pick(0) is not
        // allowed.
        for (std::size_t edits = 1 + pick(3); edits > 0 && !line.empty(); --edits) {
            const std::size_t at = pick(line.size());
            switch (pick(4)) {
                case 0: line.erase(at, 1); break;
                case 1: line.insert(at, 1, kBytes[pick(kBytes.size())]); break;
                // Repeats up to seven bytes in place, which doubles brackets, quotes or whole
                // keys.
                case 2: line.insert(at, line.substr(at, pick(8))); break;
                default: line.resize(at); break;
            }
        }
        return line;
    }

    std::mt19937 random_;
};

// Talks to a spawned server in lockstep: a line goes out, and its answer is read before the next
// line is sent. Lines and answers are paired by order alone, so a test has to stop feeding after
// the first fault.
class AcpLineFuzz : public ::testing::Test {
protected:
    // Sends `line` and checks the answer it is owed, if any; false once the
    // server is off track.
    bool feed(SpawnedProgram& server, const std::string& line) {
        server.send(line);
        const std::optional<Owed> owed = owed_answer(line);
        // Returns without waiting. An answer sent here by mistake shows up later, as a wrong
        // answer to the next line that is owed one or as output left at the end.
        if (!owed) return true;
        const std::optional<std::string> answer = server.read_line();
        if (!answer) {
            ADD_FAILURE() << "no answer to " << line;
            return false;
        }
        const std::string fault = answer_fault(*answer, *owed);
        EXPECT_EQ(fault, "") << "line " << line << "\nanswer " << *answer;
        return fault.empty();
    }

    // The input ends: nothing more was owed, and the server ends well.
    static void expect_clean_end(SpawnedProgram& server, const std::string& what) {
        const Finished finished = server.finish();
        EXPECT_EQ(finished.status, 0) << what << "\n" << finished.err;
        // Output still unread here is an answer that no line was owed.
        EXPECT_EQ(finished.out, "") << what;
    }

    TempHome home;
    ScopedEnv no_url{"VANTREL_CLOUD_URL", std::nullopt};
    ScopedEnv token{"VANTREL_CLOUD_TOKEN", "t"};
    TestProject project = write_test_project(Json::array());
    // Reads project.id, so it must be declared after `project`. The members are set up before a
    // test body spawns its server, which can then inherit these variables.
    ScopedEnv served{"VANTREL_PROJECT", project.id};
};

TEST_F(AcpLineFuzz, LinesThatOnceKilledTheServerAreAnsweredAndItCarriesOn) {
    const char* const lines[] = {
        "{}",
        "[]",
        "null",
        "1",
        "\"x\"",
        "[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":1}}]",
        "{\"jsonrpc\":\"2.0\",\"id\":\"a\"}",
        "{\"jsonrpc\":\"2.0\",\"id\":null}",
        "{\"jsonrpc\":\"2.0\",\"id\":1.5,\"params\":{}}",
        "{\"jsonrpc\":\"2.0\",\"id\":{\"a\":[1]},\"method\":\"initialize\"}",
        "{\"jsonrpc\":\"2.0\",\"id\":[\"a\"]}",
        "{\"method\":7,\"id\":\"b\"}",
        "{\"jsonrpc\":\"2.0\",\"id\":1e400}",
    };
    // A proper request sent after each bad line: an answer under id 99 shows that the server still
    // reads and replies.
    const std::string alive = R"({"jsonrpc":"2.0","id":99,"method":"initialize","params":{"protocolVersion":1}})";
    for (const char* line : lines) {
        // A new server for each line ties a crash to the line that caused it.
        SpawnedProgram server({"acp"});
        if (feed(server, line)) {
            EXPECT_TRUE(feed(server, alive)) << line;
        }
        expect_clean_end(server, line);
    }
}

TEST_F(AcpLineFuzz, SeededRandomAndMutatedLines) {
    LineGenerator generator(20261217);
    SpawnedProgram server({"acp"});
    std::size_t answered = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = generator.next();
        // Going on after a fault would report each later line as wrong too, since the answers may
        // be one off.
        if (!feed(server, line)) break;
        if (owed_answer(line)) ++answered;
    }
    // The mix owes answers of every kind, and leaves some lines unanswered.
    EXPECT_GT(answered, 1000u);
    // Fails if the generator drifts towards lines that are all owed an answer, which would leave
    // the silent cases untested.
    EXPECT_LT(answered, 3000u);
    expect_clean_end(server, "after the generated lines");
}

}  // namespace
}  // namespace vantrel::testing
