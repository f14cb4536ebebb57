#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app_config/application_config.h"
#include "base/analytics.h"
#include "base/files.h"
#include "base/hash.h"
#include "base/time.h"
#include "base/uuid.h"
#include "desktop/analytics_queue.h"
#include "desktop/analytics_switch.h"
#include "desktop/analytics_worker.h"
#include "net/test_seams.h"
#include "tests/support/desktop/manual_analytics_ticks.h"
#include "tests/support/json_keys.h"
#include "tests/support/online/cloud_test_ground.h"
#include "tests/support/text_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr const char* kAnalytics = "/api/analytics";
constexpr std::int64_t kHour = 3'600'000'000;  // µs

// The worker of the desktop, started as the setup hook starts it, on fake
// clocks and ticks that the test fires. The cloud is the stand-in.
class AnalyticsWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!net::test_seams_built()) GTEST_SKIP() << "built without VANTREL_TEST_HOOKS";
        fs::create_directories(ground.home.data_dir());
    }
    void TearDown() override { stop(); }

    fs::path identity_file() const { return ground.home.data_dir() / "analytics-identity.json"; }
    fs::path queue_file() const { return ground.home.data_dir() / "analytics-queue.json"; }
    Json stored_queue() const { return MUST(read_json_file(queue_file())); }
    void store_queue(const Json& events) const { MUST(write_json_atomically(queue_file(), events)); }
    void store_identity() const { MUST(write_json_atomically(identity_file(), Json{{"client_id", kClientId}})); }

    void start() {
        {
            const std::lock_guard lock(mutex_);
            ended_ = false;
            handled_ = 0;
        }
        desktop::AnalyticsWorkerSetup setup;
        setup.wall_clock_micros = [this] { return wall_micros.load(); };
        setup.monotonic_clock = [this] { return steady_clock::time_point(nanoseconds(monotonic_ns.load())); };
        setup.ticks = ticks;
        setup.message_handled = [this] { note([this] { ++handled_; }); };
        setup.ended = [this] { note([this] { ended_ = true; }); };
        desktop::set_analytics_worker_setup_for_testing(std::move(setup));
        desktop::start_analytics_worker();
        running_ = true;
    }
    // Drops the channel, which ends the worker, and waits for it to end.
    void stop() {
        if (!running_) return;
        running_ = false;
        reset_analytics_sender_for_testing();
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, minutes(1), [this] { return ended_; })) << "the worker did not end";
    }
    void wait_for_messages(int count) {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, minutes(1), [&] { return handled_ >= count; }))
            << "handled " << handled_ << " of " << count;
    }
    // Records an event now and waits until the worker has handled it.
    void record(const char* name, int handled_after) {
        record_analytics_event(analytics_epoch(), name, Json::object());
        wait_for_messages(handled_after);
    }
    void tick() { ASSERT_TRUE(ticks->fire_and_wait()); }

    std::vector<Json> uploads() const {
        std::vector<Json> bodies;
        for (const StandInRequest& request : ground.server.requests())
            if (request.target == kAnalytics) bodies.push_back(MUST(parse_json(request.body)));
        return bodies;
    }
    static std::vector<std::string> names(const Json& events) {
        std::vector<std::string> found;
        for (const Json& event : events) found.push_back(event["name"]);
        return found;
    }
    static std::vector<std::string> ids(const Json& events) {
        std::vector<std::string> found;
        for (const Json& event : events) found.push_back(event["event_id"]);
        return found;
    }
    // A queued event as an earlier run left it, stamped `age` µs before now.
    Json earlier_event(const std::string& id, std::uint64_t session, std::int64_t age = 0,
                       const std::string& owner = "") const {
        Json event = Json::object();
        event["epoch"] = 0u;
        event["event_id"] = id;
        event["name"] = "project_created";
        event["timestamp_micros"] = json_integer(unix_time_micros() - age);
        event["params"] = Json::object();
        event["session_id"] = session;
        event["app_version"] = app_config::application_config().version;
        event["owner"] = owner;
        return event;
    }

    static constexpr const char* kClientId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    CloudTestGround ground;
    std::shared_ptr<ManualAnalyticsTicks> ticks = std::make_shared<ManualAnalyticsTicks>();
    // The fake clocks start at the real wall time, which stamps the events.
    std::atomic<std::int64_t> wall_micros{unix_time_micros()};
    std::atomic<std::int64_t> monotonic_ns{1'000'000'000'000};

private:
    template <typename Change>
    void note(Change change) {
        const std::lock_guard lock(mutex_);
        change();
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int handled_ = 0;
    bool ended_ = false;
    bool running_ = false;
};

TEST_F(AnalyticsWorkerTest, AFirstRunCreatesTheIdentityAndQueuesBothOpens) {
    start();
    wait_for_messages(2);
    const Json identity = MUST(read_json_file(identity_file()));
    EXPECT_EQ(member_names(identity), std::vector<std::string>{"client_id"});
    EXPECT_TRUE(parse_uuid(identity["client_id"].get<std::string>()));

    const Json queue = stored_queue();
    EXPECT_EQ(names(queue), (std::vector<std::string>{"desktop_first_open", "desktop_open"}));
    const std::int64_t session = wall_micros.load() / 1'000'000;
    for (const Json& event : queue) {
        EXPECT_EQ(member_names(event), (std::vector<std::string>{"epoch", "event_id", "name", "timestamp_micros",
                                                                "params", "session_id", "app_version", "owner"}));
        EXPECT_EQ(event["session_id"], session);
        EXPECT_EQ(event["app_version"], app_config::application_config().version);
        EXPECT_EQ(event["owner"], "");
        EXPECT_EQ(event["params"], Json::object());
    }

    // The next start keeps the identity and opens without a first open.
    stop();
    start();
    wait_for_messages(1);
    EXPECT_EQ(MUST(read_json_file(identity_file())), identity);
    EXPECT_EQ(names(stored_queue()), (std::vector<std::string>{"desktop_first_open", "desktop_open", "desktop_open"}));
}

TEST_F(AnalyticsWorkerTest, AnIdentityWithoutAUuidIsReplacedAsAFirstOpen) {
    for (const char* stored : {R"({"client_id": "not-a-uuid"})", R"({"client_id": 7})", R"({"id": "x"})", "[]",
                               "not json"}) {
        write_text(identity_file(), stored);
        fs::remove(queue_file());
        start();
        wait_for_messages(2);
        const Json identity = MUST(read_json_file(identity_file()));
        EXPECT_TRUE(parse_uuid(identity.value("client_id", ""))) << stored;
        EXPECT_EQ(names(stored_queue()), (std::vector<std::string>{"desktop_first_open", "desktop_open"})) << stored;
        stop();
    }
}

TEST_F(AnalyticsWorkerTest, SwitchedOffAtStartTheIdentityIsWrittenAndTheFirstTickEmptiesTheFile) {
    store_queue(Json::array({earlier_event("old", 1u)}));
    set_analytics_enabled(false);
    start();
    tick();
    EXPECT_TRUE(fs::exists(identity_file()));
    EXPECT_EQ(stored_queue(), Json::array());
    EXPECT_TRUE(uploads().empty());
}

TEST_F(AnalyticsWorkerTest, ALongerPauseThanHalfAnHourStartsASession) {
    store_identity();
    start();
    wait_for_messages(1);  // desktop_open, in the first session
    const std::int64_t first = wall_micros.load() / 1'000'000;

    monotonic_ns += duration_cast<nanoseconds>(seconds(1800)).count();
    wall_micros += 1800'000'000;
    record("exactly_half_an_hour", 2);
    monotonic_ns += duration_cast<nanoseconds>(milliseconds(1'800'500)).count();
    wall_micros += 1'800'500'000;
    record("a_little_longer", 3);
    record("right_after", 4);

    const Json queue = stored_queue();
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[0]["session_id"], first);
    EXPECT_EQ(queue[1]["session_id"], first);
    EXPECT_EQ(queue[2]["session_id"], wall_micros.load() / 1'000'000);
    EXPECT_EQ(queue[3]["session_id"], queue[2]["session_id"]);
}

TEST_F(AnalyticsWorkerTest, TheQueueKeepsTheNewest200AndDropsEventsOutOfTime) {
    store_identity();
    Json earlier = Json::array();
    for (int i = 0; i < 250; ++i) earlier.push_back(earlier_event("e" + std::to_string(i), 1u));
    store_queue(earlier);
    start();
    wait_for_messages(1);
    Json queue = stored_queue();
    ASSERT_EQ(queue.size(), 200u);
    EXPECT_EQ(queue[0]["event_id"], "e51");
    EXPECT_EQ(queue[198]["event_id"], "e249");
    EXPECT_EQ(queue[199]["name"], "desktop_open");
    stop();

    store_queue(Json::array({earlier_event("ahead", 1u, -2 * 60'000'000), earlier_event("old", 1u, 72 * kHour),
                             earlier_event("kept", 1u, kHour)}));
    start();
    wait_for_messages(1);
    EXPECT_EQ(names(stored_queue()), (std::vector<std::string>{"project_created", "desktop_open"}));
    EXPECT_EQ(stored_queue()[0]["event_id"], "kept");
}

TEST(AnalyticsQueue, PruningBoundaries) {
    const std::int64_t now = 1'000 * kHour;
    const auto stamped = [](Json stamp) { return Json{{"event_id", "x"}, {"timestamp_micros", std::move(stamp)}}; };
    const struct {
        const char* name;
        Json stamp;
        bool kept;
    } cases[] = {
        {"now", json_integer(now), true},
        {"60 s ahead", json_integer(now + 60'000'000), true},
        {"just over 60 s ahead", json_integer(now + 60'000'001), false},
        {"just under 71 hours old", json_integer(now - 71 * kHour + 1), true},
        {"71 hours old", json_integer(now - 71 * kHour), false},
        {"a float", Json(static_cast<double>(now)), false},
        {"text", Json(std::to_string(now)), false},
        {"missing", Json(), false},
        {"beyond 64 signed bits", Json(std::numeric_limits<std::uint64_t>::max()), false},
        {"the most negative", Json(std::numeric_limits<std::int64_t>::min()), false},
    };
    for (const auto& c : cases) {
        std::vector<Json> queue{stamped(c.stamp)};
        if (c.stamp.is_null()) queue[0].erase("timestamp_micros");
        desktop::prune_analytics_queue(queue, now);
        EXPECT_EQ(queue.size(), c.kept ? 1u : 0u) << c.name;
    }
}

TEST_F(AnalyticsWorkerTest, OnlyTheAcceptedIdsLeaveAndTheRestGoAgainAtTheNextTick) {
    store_identity();
    start();
    wait_for_messages(1);
    record("project_created", 2);
    record("export_started", 3);
    const std::vector<std::string> queued = ids(stored_queue());
    ASSERT_EQ(queued.size(), 3u);
    ground.cloud.on_action(kAnalytics, "", [&](const CloudStandIn::ActionCall&) {
        return cloud_success(Json{{"accepted", {queued[0], queued[2], "unknown-id"}}});
    });
    tick();
    EXPECT_EQ(ids(stored_queue()), std::vector<std::string>{queued[1]});

    ASSERT_EQ(uploads().size(), 1u);
    const Json upload = uploads()[0];
    EXPECT_EQ(member_names(upload),
              (std::vector<std::string>{"client_id", "session_id", "app_version", "os", "events"}));
    EXPECT_EQ(upload["client_id"], kClientId);
    EXPECT_EQ(upload["session_id"], wall_micros.load() / 1'000'000);
    EXPECT_EQ(upload["app_version"], app_config::application_config().version);
    EXPECT_EQ(upload["os"], "linux");
    EXPECT_EQ(ids(upload["events"]), queued);
    EXPECT_EQ(member_names(upload["events"][0]),
              (std::vector<std::string>{"event_id", "name", "timestamp_micros", "params"}));
    // No login: no bearer token.
    EXPECT_FALSE(ground.server.requests().back().header("authorization"));

    ground.cloud.on_action(kAnalytics, "", [](const CloudStandIn::ActionCall& call) {
        return cloud_success(Json{{"accepted", Json::array({call.body["events"][0]["event_id"]})}});
    });
    tick();
    ASSERT_EQ(uploads().size(), 2u);
    EXPECT_EQ(ids(uploads()[1]["events"]), std::vector<std::string>{queued[1]});
    EXPECT_EQ(stored_queue(), Json::array());
}

TEST_F(AnalyticsWorkerTest, AnswersOtherThanSuccessRemoveNothing) {
    store_identity();
    start();
    wait_for_messages(1);
    const Json queue = stored_queue();
    const std::string id = queue[0]["event_id"];
    const Json accepted{{"accepted", {id}}};
    const struct {
        const char* name;
        StandInAnswer answer;
    } cases[] = {
        {"status 500", {.status = 500, .body = cloud_success(accepted).body}},
        {"code 1", cloud_refusal(1, "no")},
        {"code 0.0", {.body = R"({"code":0.0,"message":"ok","data":{"accepted":[")" + id + R"("]}})"}},
        {"code as text", {.body = R"({"code":"0","data":{"accepted":[")" + id + R"("]}})"}},
        {"accepted not a list", cloud_success(Json{{"accepted", id}})},
        {"no data", {.body = R"({"code":0})"}},
        {"not JSON", {.body = "<html>"}},
    };
    for (const auto& c : cases) {
        ground.cloud.on_action(kAnalytics, "", [&](const CloudStandIn::ActionCall&) { return c.answer; });
        tick();
        EXPECT_EQ(stored_queue(), queue) << c.name;
    }
    EXPECT_EQ(uploads().size(), std::size(cases));
}

TEST_F(AnalyticsWorkerTest, AnUploadCarriesOnlyTheOldestSession) {
    store_identity();
    const Json older = earlier_event("older", 100u, kHour);
    const Json newer = earlier_event("newer", 200u, kHour / 2);
    const Json someone_elses = earlier_event("someone-elses", 100u, kHour, "f00d");
    store_queue(Json::array({older, someone_elses, newer}));
    start();
    wait_for_messages(1);
    // Another login's events went at the start.
    const Json queue = stored_queue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0]["event_id"], "older");
    EXPECT_EQ(queue[1]["event_id"], "newer");
    EXPECT_EQ(queue[2]["name"], "desktop_open");
    tick();
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0]["session_id"], 100u);
    EXPECT_EQ(ids(uploads()[0]["events"]), std::vector<std::string>{"older"});
    tick();
    EXPECT_EQ(ids(uploads()[1]["events"]), std::vector<std::string>{"newer"});
}

TEST_F(AnalyticsWorkerTest, AClearEmptiesQueueAndFileWithTheSwitchOn) {
    store_identity();
    start();
    wait_for_messages(1);
    record("project_created", 2);
    ASSERT_EQ(stored_queue().size(), 2u);
    clear_analytics_queue();
    wait_for_messages(3);
    EXPECT_EQ(stored_queue(), Json::array());
    // Events of the epoch before the clear are not queued any more.
    record_analytics_event(analytics_epoch() - 1, "stale", Json::object());
    record("project_created", 4);
    EXPECT_EQ(names(stored_queue()), std::vector<std::string>{"project_created"});
}

TEST_F(AnalyticsWorkerTest, ANewBearerTokenEmptiesTheQueueAtTheNextTick) {
    store_identity();
    start();
    wait_for_messages(1);
    ASSERT_EQ(stored_queue().size(), 1u);
    const ScopedEnv token("VANTREL_CLOUD_TOKEN", "token-of-a-new-login");
    tick();
    EXPECT_EQ(stored_queue(), Json::array());
    EXPECT_TRUE(uploads().empty());

    record("project_created", 2);
    EXPECT_EQ(stored_queue()[0]["owner"], sha256_hex("token-of-a-new-login"));
    tick();
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(ground.server.requests().back().header("authorization"), "Bearer token-of-a-new-login");
    EXPECT_EQ(stored_queue(), Json::array());
}

TEST_F(AnalyticsWorkerTest, TurningTheSwitchOffEmptiesTheQueueAtTheNextMessage) {
    store_identity();
    start();
    wait_for_messages(1);
    desktop::apply_analytics_preference(false);
    wait_for_messages(2);
    EXPECT_EQ(stored_queue(), Json::array());
    record_analytics_event(analytics_epoch(), "switched_off", Json::object());
    tick();
    EXPECT_EQ(stored_queue(), Json::array());
    EXPECT_TRUE(uploads().empty());
}

}  // namespace
}  // namespace vantrel::testing
