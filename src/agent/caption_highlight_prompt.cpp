/*
 * Joins fixed request lines and caption lines into one question text; the agent variant takes that
 * finished text and adds a last paragraph, so both kinds of model read the same request.
 */
#include "agent/caption_highlight_prompt.h"

namespace vantrel::agent {

namespace {

constexpr std::string_view kRequestLines[] = {
    "以下是视频字幕，每行格式为「id: 文本」。请为最值得强调的句子挑出句内的关键词或短语（金句、核心观点、关键结论里的关键词），要求：",
    "1. 每个短语必须是该行文本中连续出现的原文片段，2~12 个字；",
    "2. 每行最多 3 个短语；只挑不超过三成的行，宁缺毋滥；",
    R"(3. 只返回 JSON 数组，格式 [{"id":"行id","phrases":["短语1","短语2"]}]，不要输出其他任何内容。)",
};

constexpr std::string_view kAgentInstruction =
    "请直接输出上述 JSON 数组：不要使用任何工具，不要读取或修改任何文件，不要输出其他任何内容。";

}  // namespace

std::string caption_highlight_base_prompt(const std::vector<std::string>& caption_lines) {
    std::string prompt;
    for (std::string_view line : kRequestLines) {
        if (!prompt.empty()) prompt += '\n';
        prompt += line;
    }
    prompt += "\n\n";
    // The newline goes before each line but the first, so the text ends with the last caption.
    // Without captions it ends with the blank line.
    for (std::size_t i = 0; i < caption_lines.size(); ++i) {
        if (i > 0) prompt += '\n';
        prompt += caption_lines[i];
    }
    return prompt;
}

std::string caption_highlight_agent_prompt(std::string_view base_prompt) {
    std::string prompt(base_prompt);
    prompt += "\n\n";
    prompt += kAgentInstruction;
    return prompt;
}

}  // namespace vantrel::agent
