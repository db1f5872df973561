/*
 * Adapts SelfFile's stream to PayloadReader; with a null file Seek fails and Read returns 0. Each
 * process-wide call wraps SelfFile anew and fills installerHeader or selectedPackage.
 */
#include "self_file_reader.h"

#include "os2_stdio.h"
#include "startup_state.h"

#include <cstdio>

bool SelfFileReader::Seek(std::int64_t offset) {
    return file_ && Os2Fseek(file_, offset, SEEK_SET) == 0;
}

std::size_t SelfFileReader::Read(void* buffer, std::size_t count) {
    return file_ ? Os2Fread(buffer, 1, count, file_) : 0;
}

HeaderResult ReadInstallerHeader() {
    SelfFileReader self(SelfFile);
    return ReadInstallerHeader(self, installerHeader);
}

SelectResult SelectPackage(int index) {
    SelfFileReader self(SelfFile);
    return SelectPackage(self, index, selectedPackage);
}
