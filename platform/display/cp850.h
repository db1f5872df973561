// Code page 850, the code page of the system's texts, to and from Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace display {

char32_t Cp850ToUnicode(std::uint8_t byte);
// nullopt when the character has no place in code page 850.
std::optional<std::uint8_t> UnicodeToCp850(char32_t c);

std::string Cp850ToUtf8(std::string_view cp850);
// Characters outside code page 850 become '?'; a byte that is not valid UTF-8 is taken as a
// code page 850 byte already, so texts that were never UTF-8 pass through unchanged.
std::string Utf8ToCp850(std::string_view utf8);

} // namespace display
