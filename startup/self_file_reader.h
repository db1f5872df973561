// The payload readers over the program's own executable stream, and the process-wide forms of
// the header read and the package selection that start-up, the wizard and the installation
// thread call.
#pragma once

#include "installer_header.h"
#include "package_marker.h"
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

// Fills installerHeader from SelfFile. The caller turns a failure into its notice and exit code
// (DescribeFailure).
HeaderResult ReadInstallerHeader();

// Finds package index in SelfFile, sets selectedPackage and leaves SelfFile at the archive.
SelectResult SelectPackage(int index);
