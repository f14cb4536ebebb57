/*
 * Converts between Unix time and RFC 3339 text, and reads the system clock. Formatting splits the
 * seconds into a day number and a second of the day, then turns the day number into a date.
 * Parsing reads the text left to right through one advancing offset, checks the ranges and goes
 * back through the inverse day calculation.
 */
#include "base/time.h"

#include <chrono>
#include <fmt/format.h>

namespace vantrel {
namespace {

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
CivilDate civil_from_days(std::int64_t days) {
    // Counts from 0000-03-01 instead. With years starting in March the leap day comes last, so
    // month lengths follow one formula. Input 0 becomes 719468: era 4, day of era 135080, year of
    // era 369, day of year 306, which ends as 1970-01-01.
    days += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down; day_of_era
    // then stays in 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned mp = (5 * day_of_year + 2) / 153;
    const unsigned day = day_of_year - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2);
    return {year, month, day};
}

// Days since 1970-01-01 of a proleptic Gregorian date (the inverse of the above).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    // Counts from 1 March: that day gives 0, 1 January gives 306.
    const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

// Reads exactly `count` ASCII digits at `offset`.
std::optional<unsigned> read_digits(std::string_view text, std::size_t& offset, std::size_t count) {
    if (offset + count > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[offset + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Moved only after all digits were read, so a failed call leaves the offset unchanged.
    offset += count;
    return value;
}

bool expect_char(std::string_view text, std::size_t& offset, std::string_view accepted) {
    // A mismatch consumes nothing, which lets the parser probe for the optional fraction and for
    // "Z".
    if (offset >= text.size() || accepted.find(text[offset]) == std::string_view::npos) return false;
    ++offset;
    return true;
}

// Years outside 0 to 9999 get a sign: 12345 becomes "+12345", -5 becomes "-0005".
std::string format_year(std::int64_t year) {
    if (year >= 0 && year <= 9999) return fmt::format("{:04}", year);
    if (year > 9999) return fmt::format("+{:04}", year);
    return fmt::format("-{:04}", -year);
}

}  // namespace

std::string format_rfc3339_millis(std::int64_t unix_seconds, std::uint32_t nanos) {
    std::int64_t days = unix_seconds / 86400;
    std::int64_t second_of_day = unix_seconds % 86400;
    // The remainder of a negative time is negative: -1 becomes second 86399 of day -1, which is
    // 1969-12-31T23:59:59.
    if (second_of_day < 0) {
        second_of_day += 86400;
        days -= 1;
    }
    unsigned second = static_cast<unsigned>(second_of_day % 60);
    if (nanos >= 1'000'000'000u) {
        nanos -= 1'000'000'000u;
        // Not carried into the minute, so 59 is printed as 60.
        second += 1;
    }
    const CivilDate date = civil_from_days(days);
    return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", format_year(date.year), date.month, date.day,
                       second_of_day / 3600, (second_of_day / 60) % 60, second, nanos / 1'000'000u);
}

std::string now_rfc3339() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    std::int64_t seconds = nanos / 1'000'000'000;
    std::int64_t rest = nanos % 1'000'000'000;
    // Keeps the rest in 0 to 999,999,999, as the cast to unsigned needs; one nanosecond before the
    // epoch becomes second -1 with 999,999,999.
    if (rest < 0) {
        rest += 1'000'000'000;
        seconds -= 1;
    }
    return format_rfc3339_millis(seconds, static_cast<std::uint32_t>(rest));
}

std::optional<std::int64_t> parse_rfc3339_millis(std::string_view text) {
    std::size_t at = 0;
    const auto year = read_digits(text, at, 4);
    if (!year || !expect_char(text, at, "-")) return std::nullopt;
    const auto month = read_digits(text, at, 2);
    if (!month || !expect_char(text, at, "-")) return std::nullopt;
    const auto day = read_digits(text, at, 2);
    if (!day || !expect_char(text, at, "Tt ")) return std::nullopt;
    const auto hour = read_digits(text, at, 2);
    if (!hour || !expect_char(text, at, ":")) return std::nullopt;
    const auto minute = read_digits(text, at, 2);
    if (!minute || !expect_char(text, at, ":")) return std::nullopt;
    const auto second = read_digits(text, at, 2);
    if (!second) return std::nullopt;
    static constexpr unsigned kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*month < 1 || *month > 12 || *day < 1 || *day > kDaysInMonth[*month - 1] || *hour > 23 || *minute > 59 ||
        *second > 60)
        return std::nullopt;
    std::int64_t millis = 0;
    if (expect_char(text, at, ".")) {
        const std::size_t start = at;
        std::int64_t scale = 100;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // The weights go 100, 10, 1, then 0: ".5" adds 500 and ".1239" adds 123.
            millis += scale * (text[at] - '0');
            scale /= 10;
            ++at;
        }
        if (at == start) return std::nullopt;
    }
    std::int64_t offset_minutes = 0;
    if (!expect_char(text, at, "Zz")) {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return std::nullopt;
        const int sign = text[at++] == '-' ? -1 : 1;
        const auto offset_hour = read_digits(text, at, 2);
        if (!offset_hour || !expect_char(text, at, ":")) return std::nullopt;
        const auto offset_minute = read_digits(text, at, 2);
        if (!offset_minute || *offset_hour > 23 || *offset_minute > 59) return std::nullopt;
        // A positive offset is ahead of UTC, so it is subtracted below: 12:00+02:00 gives 120
        // minutes and means 10:00 UTC.
        offset_minutes = sign * static_cast<std::int64_t>(*offset_hour * 60 + *offset_minute);
    }
    if (at != text.size()) return std::nullopt;
    const std::int64_t days = days_from_civil(*year, *month, *day);
    const std::int64_t seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second - offset_minutes * 60;
    // The fraction counts forward also before 1970: 1969-12-31T23:59:59.500Z is -1000 + 500 =
    // -500.
    return seconds * 1000 + millis;
}

std::int64_t unix_time_millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t unix_time_micros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace vantrel
