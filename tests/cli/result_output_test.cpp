/*
 * Pins how a tool's JSON result is shaped for the command line and then printed. Shaping replaces
 * project documents with summaries, filters transcript utterances by time, cuts lists into pages
 * and projects chosen fields, all steered by an option table and the tool's name. Failures come
 * back as messages rather than output. Expected values are compared as compact text, so the order
 * of members is part of what is tested.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "cli/result_output.h"
#include "tests/support/stream_capture.h"

namespace vantrel::cli {
namespace {

// Malformed text makes the parser throw, so a typing slip in a literal fails its test instead of
// yielding an empty value.
Json parse_output(const char* text) { return Json::parse(text); }

// Two tracks (one disabled), three clips; the clip on the disabled track
// would end last if it counted.
constexpr const char* kProject = R"({
  "id": "p1", "name": "Demo", "revision": 7, "renderRevision": 2,
  "assets": [{"id": "a1", "kind": "video"}, {"kind": "audio"}],
  "timeline": {"width": 1920, "height": 1080, "fps": 30,
    "tracks": [{"id": "v1", "enabled": true}, {"id": "v2", "enabled": false}],
    "clips": [{"trackId": "v1", "enabled": true, "at": 0, "in": 1, "out": 4.5},
              {"trackId": "v1", "enabled": true, "at": 3.5, "in": 0, "out": 2},
              {"trackId": "v2", "enabled": true, "at": 0, "in": 0, "out": 60}],
    "captions": [{"id": "c1"}]},
  "history": [{"reason": "edit"}],
  "lastAction": "edit", "schemaVersion": 2
})";

// The duration is the latest end on an enabled track, at + (out - in): the first clip ends at 0 +
// 3.5 = 3.5 and the second at 3.5 + 2 = 5.5. The counts still include the disabled track and its
// clip, and the asset without an id holds its place as null.
constexpr const char* kSummary =
    R"({"id":"p1","name":"Demo","revision":7,"lastAction":"edit","duration":5.5,"assetCount":2,)"
    R"("assetIds":["a1",null],"trackCount":2,"clipCount":3,"captionCount":1})";

// Each id equals its position, so the first id on a page must equal the page's offset.
Json numbered_items(int count) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i) items.push_back(Json{{"id", static_cast<unsigned>(i)}});
    return items;
}

TEST(ResultOutput, ProjectDocumentsBecomeSummariesAtAnyDepth) {
    Json wrapped = Json::object();
    wrapped["project"] = parse_output(kProject);
    wrapped["list"] = Json::array({parse_output(kProject), 3u});
    // Has a history but neither revision nor timeline, so it has to come through untouched, as
    // does the bare number in the list above.
    wrapped["note"] = Json{{"history", "not a project"}};
    const Json shaped = MUST(shape_result(wrapped, {}, "get_project"));
    EXPECT_EQ(to_compact_json(shaped), std::string(R"({"project":)") + kSummary + R"(,"list":[)" + kSummary +
                                           R"(,3],"note":{"history":"not a project"}})");
}

TEST(ResultOutput, SummaryOfSparseOrOddDocuments) {
    struct Case {
        const char* document;
        const char* summary;
    };
    // In the first case assets is an object, not an array: the count is 0 and the ids are null
    // rather than an empty list. In the second, 1e308 + 1e308 overflows a double, which JSON
    // cannot express as a number, hence the null duration.
    const Case cases[] = {
        // A revision of any kind marks a project document; missing members read as null or 0.
        {R"({"revision":"x","timeline":{},"assets":{}})",
         R"({"id":null,"name":null,"revision":"x","lastAction":null,"duration":0.0,"assetCount":0,)"
         R"("assetIds":null,"trackCount":0,"clipCount":0,"captionCount":0})"},
        // An end beyond the largest double has no finite duration.
        {R"({"revision":1,"timeline":{"tracks":[{"id":"t","enabled":true}],
             "clips":[{"trackId":"t","enabled":true,"at":1e308,"out":1e308,"in":0}]}})",
         R"({"id":null,"name":null,"revision":1,"lastAction":null,"duration":null,"assetCount":0,)"
         R"("assetIds":null,"trackCount":1,"clipCount":1,"captionCount":0})"},
        // A timeline that is not an object is no project document.
        {R"({"revision":1,"timeline":[]})", R"({"revision":1,"timeline":[]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_compact_json(summarize_result(parse_output(c.document))), c.summary) << c.document;
}

TEST(ResultOutput, FullAndFieldsKeepTheDocumentWithoutHistory) {
    Json expected = parse_output(kProject);
    expected.erase("history");
    const Json full = MUST(shape_result(parse_output(kProject), {{"full", std::nullopt}}, "get_project"));
    EXPECT_EQ(to_compact_json(full), to_compact_json(expected));

    // The summary has no timeline, so finding this path shows that --fields selects from the
    // document itself. The dotted path becomes one flat key, and keys follow the order asked for.
    const Json fps = MUST(shape_result(parse_output(kProject), {{"fields", "timeline.fps,id"}}, "get_project"));
    EXPECT_EQ(to_compact_json(fps), R"({"timeline.fps":30,"id":"p1"})");
    // History is removed before fields are selected, so asking for it by name fails like any
    // unknown field.
    const auto history = shape_result(parse_output(kProject), {{"fields", "history"}}, "get_project");
    ASSERT_FALSE(history.ok());
    EXPECT_EQ(history.error().message(), "Unknown result field: history");
}

TEST(ResultOutput, ArrayResultsArePaged) {
    struct Case {
        OptionTable options;
        // The id expected first on the page, or -1 when the page is empty and has no front element
        // to read.
        int first;
        const char* paging;
    };
    // A page holds 50 items by default, --full lifts that limit, and an explicit --limit wins over
    // --full. hasMore means offset + returned < total: 70 + 20 < 120 is true, 100 + 20 < 120 is
    // false. A limit of 0 therefore returns nothing yet still reports more.
    const Case cases[] = {
        {{}, 0, R"({"total":120,"offset":0,"returned":50,"hasMore":true})"},
        {{{"offset", "100"}}, 100, R"({"total":120,"offset":100,"returned":20,"hasMore":false})"},
        {{{"full", std::nullopt}}, 0, R"({"total":120,"offset":0,"returned":120,"hasMore":false})"},
        {{{"full", std::nullopt}, {"limit", "10"}}, 0, R"({"total":120,"offset":0,"returned":10,"hasMore":true})"},
        {{{"offset", "70"}, {"limit", "+20"}}, 70, R"({"total":120,"offset":70,"returned":20,"hasMore":true})"},
        {{{"offset", "120"}}, -1, R"({"total":120,"offset":120,"returned":0,"hasMore":false})"},
        {{{"limit", "0"}}, -1, R"({"total":120,"offset":0,"returned":0,"hasMore":true})"},
        // offset + returned saturates instead of wrapping below total.
        {{{"offset", "18446744073709551615"}, {"limit", "18446744073709551615"}}, -1,
         R"({"total":120,"offset":18446744073709551615,"returned":0,"hasMore":false})"},
    };
    for (const auto& c : cases) {
        const Json shaped = MUST(shape_result(numbered_items(120), c.options, "list_projects"));
        ASSERT_TRUE(shaped.is_object());
        EXPECT_EQ(shaped.begin().key(), "items");
        EXPECT_EQ(to_compact_json(shaped["paging"]), c.paging);
        const Json& items = shaped["items"];
        // Ties the reported count to the real length, so the paging figures cannot be right while
        // the slice is wrong.
        EXPECT_EQ(items.size(), shaped["paging"]["returned"].get<std::size_t>());
        if (c.first >= 0) {
            EXPECT_EQ(items.front()["id"], c.first) << c.paging;
        }
    }
}

TEST(ResultOutput, TranscriptUtterancesFilteredByTime) {
    const char* transcript = R"({"assetId":"a","paging":"old","utterances":[
        {"id":"u1","start":5,"end":10},
        {"id":"u2","start":5,"end":10.5},
        {"id":"u3","start":20,"end":25},
        {"id":"u4","start":19.5,"end":30},
        {"id":"u5","text":"no times"},
        {"id":"u6","start":"12","end":"15"}],"language":"en"})";
    struct Case {
        OptionTable options;
        const char* ids;
        const char* paging;
    };
    // An utterance stays when it ends after --from and starts before --to, both strictly: u1 ends
    // at exactly 10 and u3 starts at exactly 20, so 10 to 20 drops both. Missing or textual times
    // act like 0, which is why u5 and u6 fail --from 10 but pass --to 5. Paging comes after the
    // filter, so total counts the matches, not the whole transcript.
    const Case cases[] = {
        {{{"from", "10"}, {"to", "20"}}, R"(["u2","u4"])", R"({"total":2,"offset":0,"returned":2,"hasMore":false})"},
        {{{"from", "10"}}, R"(["u2","u3","u4"])", R"({"total":3,"offset":0,"returned":3,"hasMore":false})"},
        {{{"to", "5"}}, R"(["u5","u6"])", R"({"total":2,"offset":0,"returned":2,"hasMore":false})"},
        {{{"from", "10"}, {"limit", "1"}, {"offset", "1"}}, R"(["u3"])",
         R"({"total":3,"offset":1,"returned":1,"hasMore":true})"},
        {{}, R"(["u1","u2","u3","u4","u5","u6"])", R"({"total":6,"offset":0,"returned":6,"hasMore":false})"},
    };
    // Both tools return the same utterance form and must be filtered and paged alike.
    for (const char* tool : {"get_transcript", "search_transcript"}) {
        for (const auto& c : cases) {
            const Json shaped = MUST(shape_result(parse_output(transcript), c.options, tool));
            Json ids = Json::array();
            for (const Json& utterance : shaped["utterances"]) ids.push_back(utterance["id"]);
            EXPECT_EQ(to_compact_json(ids), c.ids) << tool;
            EXPECT_EQ(to_compact_json(shaped["paging"]), c.paging) << tool;
            // An existing paging member is replaced where it stands.
            EXPECT_EQ(shaped.begin().key(), "assetId");
            EXPECT_EQ(std::next(shaped.begin()).key(), "paging");
        }
    }
    // Without an utterance list nothing is added.
    const Json bare = MUST(shape_result(parse_output(R"({"utterances":{}})"), {}, "get_transcript"));
    EXPECT_EQ(to_compact_json(bare), R"({"utterances":{}})");
}

TEST(ResultOutput, FailuresOfShaping) {
    struct Case {
        Json value;
        OptionTable options;
        const char* tool;
        const char* message;
    };
    // The time bounds are checked against each other even for a list of projects, which has no
    // times to filter. An option given without a value is kept apart from one with a bad value, so
    // each has its own message.
    const Case cases[] = {
        {numbered_items(3), {{"from", "20"}, {"to", "10"}}, "list_projects", "--from must be <= --to"},
        {parse_output(R"({"utterances":[]})"), {{"from", "20"}, {"to", "10"}}, "get_transcript", "--from must be <= --to"},
        {"text", {{"fields", "id"}}, "read_skill", "--fields requires an object or array of objects"},
        {3u, {{"fields", "id"}}, "", "--fields requires an object or array of objects"},
        {numbered_items(3), {{"fields", std::nullopt}}, "list_projects", "--fields requires a value"},
        {numbered_items(3), {{"limit", "-1"}}, "list_projects", "--limit must be a nonnegative integer"},
    };
    for (const auto& c : cases) {
        const auto shaped = shape_result(c.value, c.options, c.tool);
        ASSERT_FALSE(shaped.ok()) << c.message;
        EXPECT_EQ(shaped.error().message(), c.message);
    }
}

TEST(ResultOutput, ScalarsAndPlainObjectsPassUnchanged) {
    // Only an array at the top level is paged; the list nested in the last object stays as it is.
    for (const char* value : {R"("text")", "42", "1.5", "null", R"({"ok":true,"list":{"a":[1]}})"})
        EXPECT_EQ(to_compact_json(MUST(shape_result(parse_output(value), {}, "rename_asset"))), value);
}

TEST(ResultOutput, FieldsProjectListEntriesAndKeepPaging) {
    Json list = Json::array();
    for (int i = 0; i < 3; ++i) list.push_back(Json{{"id", static_cast<unsigned>(i)}, {"name", "n" + std::to_string(i)}, {"x", true}});
    // The limit cuts the list to two entries and the projection then works inside items, so paging
    // survives although it was not among the chosen fields. Members follow the order of the
    // option, name before id.
    const Json shaped = MUST(shape_result(list, {{"fields", "name,id"}, {"limit", "2"}}, "list_projects"));
    EXPECT_EQ(to_compact_json(shaped), R"({"items":[{"name":"n0","id":0},{"name":"n1","id":1}],)"
                                       R"("paging":{"total":3,"offset":0,"returned":2,"hasMore":true}})");
    // An object result that has its own items member is projected there too.
    const Json own = MUST(shape_result(parse_output(R"({"items":[{"id":1,"y":2}],"next":"c"})"), {{"fields", "id"}}, ""));
    // Members beside items are kept without being asked for, here the next cursor.
    EXPECT_EQ(to_compact_json(own), R"({"items":[{"id":1}],"next":"c"})");
}

TEST(ResultOutput, SelectFields) {
    struct Case {
        const char* value;
        const char* fields;
        const char* expected;  // the projection, or the message
        bool ok;
    };
    // The whole selection is checked for empty pieces before any lookup, so "nosuch,," reports the
    // empty piece and not the unknown name. A repeated field counts once, at its first place.
    // Paths step through objects only, so "t.0" does not index an array, and "." is two empty
    // names. Nested arrays are projected entry by entry, and an empty one stays empty.
    const Case cases[] = {
        {R"({"id":"a","name":"n"})", "id,,name", "Empty field selection", false},
        {R"({"id":"a","name":"n"})", "id,", "Empty field selection", false},
        {R"({"id":"a","name":"n"})", "", "Empty field selection", false},
        // Pieces are not trimmed: the second path begins with a space.
        {R"({"id":"a","name":"n"})", "id, name", "Unknown result field:  name", false},
        {R"({"id":"a","name":"n"})", "nosuch,,", "Empty field selection", false},
        {R"({"id":"a","name":"n"})", "name,id,name", R"({"name":"n","id":"a"})", true},
        {R"({"t":{"fps":30,"w":1}})", "t.fps", R"({"t.fps":30})", true},
        {R"({"t":{"fps":30}})", "t.fps.x", "Unknown result field: t.fps.x", false},
        {R"({"t":[{"fps":30}]})", "t.0", "Unknown result field: t.0", false},
        {R"({"":{"":1}})", ".", R"({".":1})", true},
        {R"([{"id":1,"a":2},[{"id":2}],[]])", "id", R"([{"id":1},[{"id":2}],[]])", true},
        {R"([{"id":1},"x"])", "id", "--fields requires an object or array of objects", false},
        {R"([{"id":1},{"a":1}])", "id", "Unknown result field: id", false},
        {R"(true)", "id", "--fields requires an object or array of objects", false},
    };
    for (const auto& c : cases) {
        const auto selected = select_fields(parse_output(c.value), c.fields);
        ASSERT_EQ(selected.ok(), c.ok) << c.value << " " << c.fields;
        // The message is read only on failure and the value only on success, since a result holds
        // just one of them.
        EXPECT_EQ(c.ok ? to_compact_json(*selected) : selected.error().message(), c.expected);
    }
}

TEST(ResultOutput, PrintsCompactOrPrettyJsonAndALineFeed) {
    // Chosen for its number forms: 1 and 1.0 must stay distinct, and exponents gain a sign and at
    // least two digits, so 1e-7 prints as 1e-07. The accented letter and the slash must not be
    // escaped.
    const Json value = parse_output(R"({"a":[1,2.5,1.0,-3,1e100,1e-7,0.1],"e":[],"o":{},"s":"é \" \n /","n":null})");
    struct Case {
        OptionTable options;
        const char* text;
    };
    const Case cases[] = {
        {{}, "{\"a\":[1,2.5,1.0,-3,1e+100,1e-07,0.1],\"e\":[],\"o\":{},\"s\":\"é \\\" \\n /\",\"n\":null}\n"},
        {{{"pretty", std::nullopt}},
         "{\n  \"a\": [\n    1,\n    2.5,\n    1.0,\n    -3,\n    1e+100,\n    1e-07,\n    0.1\n  ],\n"
         "  \"e\": [],\n  \"o\": {},\n  \"s\": \"é \\\" \\n /\",\n  \"n\": null\n}\n"},
    };
    for (const auto& c : cases) {
        // Capturing has to begin before printing, and a new capture for each case keeps one case's
        // output out of the next.
        testing::StreamCapture captured(STDOUT_FILENO);
        ASSERT_TRUE(print_result(value, c.options).ok());
        EXPECT_EQ(captured.take(), c.text);
    }
}

}  // namespace
}  // namespace vantrel::cli
