#pragma once
// The process's analytics channel read by the test in place of the worker:
// every message sent while this object lives, in order.
//
//   testing::RecordedAnalytics analytics;
//   ... run what records events ...
//   EXPECT_EQ(analytics.events().at(0)["name"], "project_created");

#include <vector>

#include "base/analytics.h"
#include "base/json.h"

namespace vantrel::testing {

class RecordedAnalytics {
public:
    RecordedAnalytics();
    ~RecordedAnalytics();
    RecordedAnalytics(const RecordedAnalytics&) = delete;
    RecordedAnalytics& operator=(const RecordedAnalytics&) = delete;

    // Every message so far, control messages included.
    const std::vector<Json>& messages();
    // The events among them.
    std::vector<Json> events();
    // The `params` of the events named `name`.
    std::vector<Json> params_of(const std::string& name);
    // Forgets what was received so far.
    void clear();

private:
    AnalyticsReceiver receiver_;
    std::vector<Json> received_;
};

}  // namespace vantrel::testing
