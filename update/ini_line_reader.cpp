/*
 * Reads one line piece from an OS2FILE stream into a zeroed buffer and cuts off its line ending.
 */
#include "ini_line_reader.h"

#include <cstring>

bool ReadIniLine(OS2FILE* stream, char (&line)[kIniLineSize]) {
    std::memset(line, 0, sizeof line);
    if (!Os2Fgets(line, int(kIniLineMax + 1), stream)) return false;
    line[std::strcspn(line, "\r\n")] = '\0';
    return true;
}
