#pragma once
// The question put to a model about a project's captions: which words of
// which lines deserve emphasis, answered as a JSON array.

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::agent {

// The fixed request, a blank line, then the caption lines ("<id>: <text>").
std::string caption_highlight_base_prompt(const std::vector<std::string>& caption_lines);

// The base prompt with the sentence that keeps an agent from using tools or
// files and from talking around the array.
std::string caption_highlight_agent_prompt(std::string_view base_prompt);

}  // namespace vantrel::agent
