#pragma once
// The agent catalogue as the front end and the command line show it.

#include <string>

#include "base/json.h"

namespace vantrel::agent {

struct AgentDescriptor {
    std::string id;
    bool available = false;
    std::string detail;
};

// {"id", "available", "detail"}, in this order.
Json agent_descriptor_json(const AgentDescriptor& descriptor);

// Every kind in catalogue order. Never fails: a kind that cannot be started
// is unavailable, with its hint (the built-in agent: the error) as detail.
Json agents();

}  // namespace vantrel::agent
