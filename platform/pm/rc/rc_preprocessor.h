// The resource-script preprocessor: comments, #include (beside the including file, then the
// include directories), #define, #undef, #ifdef, #ifndef, #if 0/1, #else and #endif.
#pragma once

#include "rc_tokenizer.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rc {

class Preprocessor {
public:
    explicit Preprocessor(std::vector<std::filesystem::path> includeDirs)
        : includeDirs_(std::move(includeDirs)) {}

    // Appends the file's tokens; from names the including line in messages ("" at the top).
    void ReadFile(const std::filesystem::path& file, const std::string& from);

    std::vector<Token> tokens;
    std::vector<std::filesystem::path> baseDirs;       // the folder of each token's file
    std::map<std::string, std::vector<Token>> defines; // #define name -> its tokens
    std::set<std::filesystem::path> dependencies;      // every file read

private:
    std::filesystem::path FindInclude(const std::filesystem::path& dir, const std::string& name,
                                      const std::string& where);

    std::vector<std::filesystem::path> includeDirs_;
};

} // namespace rc
