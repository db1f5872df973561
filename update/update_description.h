// The update description "zader2.ini": the latest release's version, date, file name and up to
// four download locations.
#pragma once

#include <string>

// Reads the description from the current directory into the web variables; keys missing from
// it keep their earlier values. False when the file does not open.
bool ReadUpdateDescription(const char* fileName);

// The "filename" value of the last description read; kept, though nothing shows it.
std::string UpdateFileName();
