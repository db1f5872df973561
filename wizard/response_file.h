// The answers of an unattended installation, read from a response file: one "key = value" a
// line, keys in any case, blank lines and lines starting with '#' or ';' passed over. Every key
// may be left out; its default is the value given below.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ResponseAnswers {
    bool licenceAccepted = false;     // licence = accept
    bool checkForUpdates = false;     // check_for_updates = yes | no
    bool keepCurrentVersion = true;   // newer_version = keep | download
    int downloadSite = 0;             // download_site = 1..4 (stored from 0)
    bool express = true;              // install_type = express | custom (custom with destination)
    std::string destination;          // destination = path; empty: the page's proposal
    std::vector<int> packages;        // packages = all | numbers or names; empty: all
    bool activateDriver = true;       // activate_driver = yes | no
    bool replaceNewerFiles = false;   // replace_newer_files = yes | no
    bool removeCopiedFiles = true;    // remove_copied_files = yes | no (after an installation
                                      // that did not complete)
    bool finishInterruptedRun = true; // finish_interrupted_run = yes | no
    bool removeProduct = true;        // remove_product = yes | no (with /UNINSTALL)
    bool reboot = false;              // reboot = yes | no
};

// A response file longer than this is refused: no answer file needs more.
inline constexpr std::size_t kResponseFileLimit = 64 * 1024;

// The answers of text; nullopt with error naming the line when a line is not understood. A
// package is named by its number or its name (packageNames[0], the installer's own files, is
// not one of the choices).
std::optional<ResponseAnswers> ParseResponseFile(std::string_view text,
                                                 const std::vector<std::string>& packageNames,
                                                 std::string& error);
