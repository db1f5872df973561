// OS/2 name patterns: * any run of characters, ? one character, ASCII case ignored; a trailing
// ".*" also matches a name without an extension, so "*.*" matches every name.
#pragma once

#include <string>

namespace cp {

bool MatchesPattern(const std::string& pattern, const std::string& name);

} // namespace cp
