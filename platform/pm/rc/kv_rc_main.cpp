// kv_rc: compiles an OS/2 resource script into a C++ source file.
//   kv_rc [-I DIR]... SCRIPT.rc OUT.cpp SYMBOL [DEPFILE]
#include "rc_script.h"

#include <fstream>
#include <iostream>

// Paths after -I are include directories; every other argument is positional: the script, the
// output file, the symbol name and an optional dependency file.
int main(int argc, char** argv) {
    std::vector<std::filesystem::path> includes;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A trailing -I with nothing after it is kept as a positional argument.
        if (a == "-I" && i + 1 < argc)
            includes.emplace_back(argv[++i]);
        else
            args.push_back(a);
    }
    if (args.size() < 3) {
        std::cerr << "usage: kv_rc [-I DIR]... SCRIPT.rc OUT.cpp SYMBOL [DEPFILE]\n";
        return 2;
    }
    try {
        rc::ResourceScript script = rc::ReadResourceScript(args[0], includes);
        std::string source = rc::EmitResourceSource(script, args[2]);
        std::ofstream out(args[1], std::ios::binary);
        out << source;
        // Checking the stream after writing turns a failed open or write into an exception, so the
        // tool exits with 1.
        if (!out) throw std::runtime_error("cannot write " + args[1]);
        if (args.size() > 3) {
            std::ofstream dep(args[3]);
            // The dependency file is a make rule: the output is the target, each file the script
            // read is a prerequisite on its own continued line.
            dep << args[1] << ":";
            for (const auto& p : script.dependencies)
                dep << " \\\n  " << p.string();
            dep << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "kv_rc: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
