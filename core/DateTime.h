#pragma once
// A local date and time to the second, from 0001-01-01T00:00:00 (the minimum, which the game reads as
// "never started") to 9999-12-31T23:59:59, on the proleptic Gregorian calendar.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class DateTime {
public:
    // The minimum value.
    constexpr DateTime() = default;

    static constexpr DateTime MinValue() { return DateTime(); }
    // The local time now, to the whole second (so it survives a save and a load unchanged).
    static DateTime Now();
    // Nothing when a part is out of range (month 1-12, day of that month, hour 0-23, minute and second 0-59,
    // year 1-9999).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0);
    // Reads exactly "YYYY-MM-DDTHH:MM:SS"; nothing for any other text or an impossible date.
    static std::optional<DateTime> Parse(std::string_view text);

    // "YYYY-MM-DDTHH:MM:SS".
    std::string ToString() const;

    bool IsMinValue() const { return seconds_ == 0; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(seconds_ % 86400 / 3600); }
    int Minute() const { return static_cast<int>(seconds_ % 3600 / 60); }
    int Second() const { return static_cast<int>(seconds_ % 60); }

    friend constexpr bool operator==(const DateTime&, const DateTime&) = default;
    friend constexpr std::strong_ordering operator<=>(const DateTime&, const DateTime&) = default;

private:
    struct Civil {
        int year, month, day;
    };
    Civil ToCivil() const;

    // Seconds since 0001-01-01T00:00:00.
    int64_t seconds_ = 0;
};
