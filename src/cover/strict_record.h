#pragma once
// Fixed JSON records, read strictly and written in one normal form from one
// list of member rules in declaration order.
//
// Reading: every member must be declared, each is read by its type in the
// object's order and the first fault ends the reading; then the first
// missing required member in declaration order is reported. A null optional
// member is absent; for a required member null is a value of the wrong type.
// Messages name the member by its path ("subtitleStyle.fontSize",
// "decorations[2].id").
//
// Writing: the members in declaration order, absent optional members left
// out; a double stays a JSON double (0 is written 0.0).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vantrel::cover {

// "invalid type: found <what>, expected <expected>" for the member at `path`.
Error wrong_type(const Json& found, std::string_view path, std::string_view expected);
// "<what> at `<path>`", or `what` alone at the top.
Error reader_error(std::string what, std::string_view path);
// `path` followed by a member name or a list index.
std::string member_path(std::string_view path, std::string_view name);
std::string element_path(std::string_view path, std::size_t index);
// The names as "`a`, `b`, `c`".
std::string quoted_names(const std::vector<std::string_view>& names);

// Readers of the leaf types. An integer must be a JSON integer (80.0 and 8e1
// are refused) within the type's range.
Result<std::uint32_t> read_u32(const Json& value, std::string_view path);
Result<std::uint64_t> read_u64(const Json& value, std::string_view path);
Result<double> read_number(const Json& value, std::string_view path);
Result<std::string> read_text(const Json& value, std::string_view path);
Result<bool> read_boolean(const Json& value, std::string_view path);

// `optional_written_as_null` is read as `optional` but written as null when absent.
enum class Presence { required, optional, optional_written_as_null };

template <typename Record>
struct MemberRule {
    std::string_view name;
    Presence presence;
    std::function<Result<void>(const Json& value, std::string_view path, Record& record)> read;
    // Puts the member into `object`, or leaves it out when absent.
    std::function<void(const Record& record, Json& object)> write;
};

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};

// A rule that stores what `read` gives in `field` (a plain or optional
// member) and writes it with `write`.
template <typename Record, typename Field, typename Value, typename Write>
MemberRule<Record> member_with_writer(std::string_view name, Presence presence, Field Record::*field,
                                      Result<Value> (*read)(const Json&, std::string_view), Write write) {
    return {name, presence,
            [field, read](const Json& value, std::string_view path, Record& record) -> Result<void> {
                record.*field = TRY(read(value, path));
                return {};
            },
            [name, presence, field, write](const Record& record, Json& object) {
                const Field& value = record.*field;
                if constexpr (is_optional<Field>::value) {
                    if (value) object[std::string(name)] = write(*value);
                    else if (presence == Presence::optional_written_as_null) object[std::string(name)] = nullptr;
                } else {
                    object[std::string(name)] = write(value);
                }
            }};
}

// A member of a leaf type, written as the JSON value of its type.
template <typename Record, typename Field, typename Value>
MemberRule<Record> member(std::string_view name, Presence presence, Field Record::*field,
                          Result<Value> (*read)(const Json&, std::string_view)) {
    return member_with_writer(name, presence, field, read, [](const Value& value) { return Json(value); });
}

// A member that is itself a record or a list.
template <typename Record, typename Field, typename Value>
MemberRule<Record> member(std::string_view name, Presence presence, Field Record::*field,
                          Result<Value> (*read)(const Json&, std::string_view), Json (*write)(const Value&)) {
    return member_with_writer(name, presence, field, read, write);
}

// Reads `value` as an object against `rules`, listed in declaration order.
template <typename Record>
Result<Record> read_record(const Json& value, std::string_view path, const std::vector<MemberRule<Record>>& rules,
                           Record record = {}) {
    if (!value.is_object()) return wrong_type(value, path, "an object");
    std::vector<bool> present(rules.size(), false);
    for (const auto& [name, member_value] : value.items()) {
        std::size_t index = 0;
        while (index < rules.size() && rules[index].name != name) ++index;
        if (index == rules.size()) {
            std::vector<std::string_view> declared;
            for (const MemberRule<Record>& rule : rules) declared.push_back(rule.name);
            return reader_error("unknown member `" + name + "`, expected one of " + quoted_names(declared), path);
        }
        const MemberRule<Record>& rule = rules[index];
        if (member_value.is_null() && rule.presence != Presence::required) continue;
        TRY(rule.read(member_value, member_path(path, name), record));
        present[index] = true;
    }
    for (std::size_t index = 0; index < rules.size(); ++index)
        if (rules[index].presence == Presence::required && !present[index])
            return reader_error("missing member `" + std::string(rules[index].name) + "`", path);
    return record;
}

template <typename Record>
Json write_record(const Record& record, const std::vector<MemberRule<Record>>& rules) {
    Json object = Json::object();
    for (const MemberRule<Record>& rule : rules) rule.write(record, object);
    return object;
}

// A JSON list read element by element; the first failing element fails it.
template <typename Element>
Result<std::vector<Element>> read_list(const Json& value, std::string_view path,
                                       Result<Element> (*read)(const Json&, std::string_view)) {
    if (!value.is_array()) return wrong_type(value, path, "a list");
    std::vector<Element> elements;
    elements.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index)
        elements.push_back(TRY(read(value[index], element_path(path, index))));
    return elements;
}

}  // namespace vantrel::cover
