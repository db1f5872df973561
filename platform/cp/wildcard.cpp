/*
 * Matches OS/2 name patterns without regard to ASCII case. Glob does one greedy pass that can back
 * up only to the most recent star. MatchesPattern tries the pattern as given, then again without
 * its trailing ".*" when the name has no dot.
 */
#include "wildcard.h"
#include "ascii_case.h"

#include <vector>

namespace cp {
namespace {

// Iterative glob with one backtrack point: linear in practice, no recursion on hostile input.
bool Glob(const std::string& p, const std::string& n) {
    // starP is the last star seen, or npos before any; starN is where in the name that star's
    // match currently ends.
    std::size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() &&
            (p[pi] == '?' || (p[pi] != '*' && AsciiUpper(p[pi]) == AsciiUpper(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::string::npos) {
            // After a mismatch the last star takes one more character of the name, and matching
            // resumes just after the star. Earlier stars never need to change.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
    if (Glob(pattern, name)) return true;
    // For "*.*" against "README", Glob fails because the name has no dot; the retry with "*"
    // matches.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return Glob(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

} // namespace cp
