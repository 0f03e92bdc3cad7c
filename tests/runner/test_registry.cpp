/*
 * Keeps a map from test name to run function, filled through add() while static objects are
 * initialised, before main() starts. main() then passes control to the entry that argv[1] names,
 * and that entry's result becomes the exit code.
 */
#include "runner/test_registry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace TestRegistry {
namespace {
// Built on first use, so add() works from static initialisers whatever order the files are
// initialised in.
std::map<std::string, Run>& tests() {
    static std::map<std::string, Run> all;
    return all;
}
} // namespace

bool add(const char* sourceFile, Run run) {
    std::string name = sourceFile;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts at the first dot, so "a/test_x.gui.cpp" becomes "test_x".
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    if (!tests().emplace(name, run).second) {
        std::fprintf(stderr, "two tests are named %s\n", name.c_str());
        std::abort();
    }
    return true;
}

int runNamed(int argc, char** argv) {
    const auto found = argc >= 2 ? tests().find(argv[1]) : tests().end();
    if (found == tests().end()) {
        std::fprintf(stderr, "usage: %s <test> [QtTest options]\ntests:\n", argv[0]);
        for (const auto& [name, run] : tests())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test sees the program and its own options, as if it were a program of its own.
    std::vector<char*> args{argv[0]};
    // `orlavi_tests test_home -v2` gives {argv[0], "-v2", nullptr} and an argc of 2, as the
    // closing null isn't counted.
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    return found->second(int(args.size()) - 1, args.data());
}
} // namespace TestRegistry

int main(int argc, char** argv) {
    return TestRegistry::runNamed(argc, argv);
}
