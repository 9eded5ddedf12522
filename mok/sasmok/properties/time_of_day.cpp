/*
 * Turns a clock text or a count of minutes into an hour and minute of today's local date. Both
 * ways share formatTime: getStartTime runs it on midnight to get the date, then overwrites hour
 * and minute.
 */
#include "sasmok/properties/time_of_day.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "sasmok/core/text.h"

namespace sasmok {
namespace {

constexpr int kNoon = 12;
constexpr int kMinutesPerHour = 60;

void SetDateToToday(std::tm& time) {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    time.tm_mday = today.tm_mday;
    time.tm_mon = today.tm_mon;
    time.tm_year = today.tm_year;
}

// Small enough that adding half a day cannot overflow.
int ParseField(std::string_view text) {
    using Limits = std::numeric_limits<int>;
    return static_cast<int>(
        std::clamp<long>(ParseDecimal(text), Limits::min(), Limits::max() - kNoon));
}

}  // namespace

void formatTime(std::tm& time, std::string_view text) {
    SetDateToToday(time);
    // Without any part the loop below never touches the minute, so an empty text needs this to
    // mean midnight.
    if (text.empty()) time.tm_min = 0;

    bool afternoon = false;
    std::optional<int> hour;
    for (const std::string& part : Tokenize(text, ":")) {
        if (part == "AM" || part == "PM") {
            afternoon = part == "PM";
        } else if (!hour) {
            hour = ParseField(part);
        } else {
            time.tm_min = ParseField(part);
        }
    }
    // Twelve counts as zero before the half day is added: "12:30:AM" gives 0:30, "12:30:PM" 12:30
    // and "01:30:PM" 13:30.
    time.tm_hour = (hour == kNoon ? 0 : hour.value_or(0)) + (afternoon ? kNoon : 0);
}

void getStartTime(std::tm& time, int minutesAfterMidnight) {
    formatTime(time, "00:00:AM");
    // 810 minutes give 13:30.
    time.tm_hour = minutesAfterMidnight / kMinutesPerHour;
    time.tm_min = minutesAfterMidnight % kMinutesPerHour;
}

}  // namespace sasmok
