/*
 * Identifies a process beyond its pid, which the kernel reuses, by adding its start time, the boot
 * id and its pid namespace. The identity is gathered from /proc for the running process, turned
 * into JSON and read back with its fields checked. A later check compares a stored identity with
 * the present state of the system and reports a process as gone only on positive evidence.
 */
#include "base/process_identity.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <string_view>
#include <unistd.h>

#include "base/files.h"
#include "base/json_fields.h"
#include "base/number_parse.h"
#include "base/unicode.h"

namespace vantrel {
namespace {

std::optional<std::string> boot_id() {
    auto bytes = read_file_bytes("/proc/sys/kernel/random/boot_id");
    if (!bytes.ok()) return std::nullopt;
    const std::string_view trimmed = trim_white_space(*bytes);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// The link's text names the namespace, so equal texts mean the same one. readlink cuts long
// targets silently, so a completely filled buffer counts as failure.
std::optional<std::string> pid_namespace_of(const std::string& proc_entry) {
    char target[128];
    const ssize_t n = ::readlink((proc_entry + "/ns/pid").c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return std::nullopt;
    return std::string(target, static_cast<std::size_t>(n));
}

struct ProcStat {
    char state = '?';
    std::uint64_t start_time = 0;
};

// Fields 3 and 22 of /proc/<pid>/stat; the command name before them may hold
// spaces and parentheses, so fields are counted after its last ")".
std::optional<ProcStat> stat_of(const std::string& proc_entry) {
    auto bytes = read_file_bytes(proc_entry + "/stat");
    if (!bytes.ok()) return std::nullopt;
    const std::size_t close = bytes->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(*bytes).substr(close + 1);
    ProcStat stat;
    // For "7 (a) b) S 1 ..." the rest begins at " S 1 ...", so field 3 is "S" and field 4 is "1".
    for (int field = 3; field <= 22; ++field) {
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view text = rest.substr(0, end);
        if (field == 3 && !text.empty()) stat.state = text.front();
        if (field == 22) {
            auto start = parse_u64(text);
            if (!start.ok()) return std::nullopt;
            stat.start_time = *start;
            return stat;
        }
        rest.remove_prefix(end);
    }
    return std::nullopt;
}

std::optional<std::int64_t> integer_member(const Json& value, std::string_view key) {
    const Json* member = json_member(value, key);
    if (!member || !member->is_number_integer()) return std::nullopt;
    return member->get<std::int64_t>();
}

}  // namespace

std::optional<ProcessIdentity> current_process_identity() {
    const std::string self = "/proc/" + std::to_string(::getpid());
    auto stat = stat_of(self);
    auto boot = boot_id();
    auto space = pid_namespace_of(self);
    // A partial identity could not be compared later, so one missing part gives none at all.
    if (!stat || !boot || !space) return std::nullopt;
    return ProcessIdentity{.pid = ::getpid(), .start_time = stat->start_time, .boot_id = *boot, .pid_namespace = *space};
}

Json process_identity_json(const ProcessIdentity& identity) {
    Json json = Json::object();
    json["pid"] = identity.pid;
    json["startTime"] = identity.start_time;
    json["bootId"] = identity.boot_id;
    json["pidNamespace"] = identity.pid_namespace;
    return json;
}

std::optional<ProcessIdentity> process_identity_from_json(const Json& value) {
    const auto pid = integer_member(value, "pid");
    const Json* start = json_member(value, "startTime");
    const std::string* boot = json_string_member(value, "bootId");
    const std::string* space = json_string_member(value, "pidNamespace");
    // Zero and negative pids are refused because kill would take them as process groups.
    if (!pid || *pid <= 0 || !start || !start->is_number_unsigned() || !boot || !space) return std::nullopt;
    return ProcessIdentity{
        .pid = *pid, .start_time = start->get<std::uint64_t>(), .boot_id = *boot, .pid_namespace = *space};
}

// False means alive or unknown; callers must not read it as proof of life.
bool process_provably_gone(const ProcessIdentity& identity) {
    const auto boot = boot_id();
    if (!boot) return false;
    // No process outlives a reboot, so the pid needs no look.
    if (*boot != identity.boot_id) return true;
    const auto own_space = pid_namespace_of("/proc/self");
    // The same number in another pid namespace names a different process.
    if (!own_space || *own_space != identity.pid_namespace) return false;
    // Checked before the cast, which would turn 4294967297 into pid 1.
    if (identity.pid > INT32_MAX) return true;
    const auto pid = static_cast<pid_t>(identity.pid);
    // Only ESRCH is proof; EPERM means the process exists.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    // A zombie has ended; it only waits for its parent to collect it.
    const auto stat = stat_of("/proc/" + std::to_string(pid));
    // A different start time means the pid now belongs to a newer process. An unreadable stat
    // proves nothing and gives false.
    return stat && (stat->start_time != identity.start_time || stat->state == 'Z');
}

}  // namespace vantrel
