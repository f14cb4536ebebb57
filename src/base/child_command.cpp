#include "base/child_command.h"

#include <algorithm>
#include <iterator>

namespace vantrel {

void add_child_args(ProcessSpec& spec, std::vector<std::string> args) {
    spec.args.insert(spec.args.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
}

void set_child_env(ProcessSpec& spec, std::string name, std::optional<std::string> value) {
    // One entry per name: a second one would reach the child as a duplicate.
    std::erase_if(spec.environment, [&](const auto& change) { return change.first == name; });
    spec.environment.emplace_back(std::move(name), std::move(value));
}

void set_child_path(ProcessSpec& spec, std::string value) { set_child_env(spec, "PATH", std::move(value)); }

}  // namespace vantrel
