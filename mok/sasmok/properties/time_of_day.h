// Times of day, which the host writes as "01:30:PM" and the firmware as minutes after midnight.
#pragma once

#include <ctime>
#include <string_view>

namespace sasmok {

// Each sets `time` to today's local date and that hour and minute, and leaves its other fields.
void formatTime(std::tm& time, std::string_view text);
void getStartTime(std::tm& time, int minutesAfterMidnight);

}  // namespace sasmok
