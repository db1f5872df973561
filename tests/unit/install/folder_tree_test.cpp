// What a folder holds as the installer walks it: every entry of a folder larger than one call of
// the file calls brings back, in name order ignoring case, with its kind and size.
#include "folder_tree.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(FolderTree, EntriesOfALargeFolderComeWholeAndInNameOrder) {
    TestMachine machine;
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i) {
        // Upper and lower case in turn: byte order and name order differ.
        std::string name = (i % 2 ? "f" : "F") + std::to_string(1000 + i) + ".dat";
        machine.Put('C', "BIG/" + name, std::string(static_cast<std::size_t>(i % 7), 'x'));
        names.push_back(name);
    }
    fs::create_directories(machine.Drive('C') / "BIG" / "f1000.sub");
    names.push_back("f1000.sub");
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string ua = a, ub = b;
        for (char& c : ua)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : ub)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return ua < ub;
    });

    const std::vector<TreeEntry> entries = FolderEntries("C:\\BIG");
    ASSERT_EQ(entries.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TreeEntry& entry = entries[i];
        ASSERT_EQ(entry.path, "C:\\BIG\\" + names[i]) << i;
        const bool folder = names[i] == "f1000.sub";
        EXPECT_EQ(entry.folder, folder) << names[i];
        if (!folder) {
            EXPECT_EQ(entry.size, (std::stoul(names[i].substr(1, 4)) - 1000) % 7) << names[i];
        }
    }
}
