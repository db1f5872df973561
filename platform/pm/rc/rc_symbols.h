// The system's symbolic values a resource script may use (WS_VISIBLE, WC_BUTTON, DID_OK, ...).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace rc {

const std::map<std::string, std::uint32_t>& Builtins();

} // namespace rc
