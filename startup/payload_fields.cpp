/*
 * Parses a number field of the header or a package marker as decimal text.
 */
#include "payload_fields.h"

#include <limits>

std::int64_t ParseFieldNumber(std::string_view field) {
    std::size_t i = 0;
    auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < field.size() && isBlank(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // Clamping inside the loop keeps the product from overflowing: '99999999999' stays at
        // 2147483647, and a leading '-' gives its negation.
        if (value > kLimit) value = kLimit; // a 32-bit field cannot hold more
    }
    return negative ? -value : value;
}
