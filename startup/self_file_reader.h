// The payload readers' view of the program's own executable stream.
#pragma once

#include "payload_reader.h"

struct OS2FILE;

class SelfFileReader final : public PayloadReader {
public:
    explicit SelfFileReader(OS2FILE* file) : file_(file) {}
    bool Seek(std::int64_t offset) override;
    std::size_t Read(void* buffer, std::size_t count) override;

private:
    OS2FILE* file_;
};
