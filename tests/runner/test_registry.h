#pragma once
// Several QtTest classes built into one program: each test file registers its
// class under the file's name, and the program runs the one named by its first
// argument (`orlavi_tests test_home -v2`), in a process of its own as before.

#include <QCoreApplication>
#include <QTest>

namespace TestRegistry {
using Run = int (*)(int argc, char** argv);
// Registers the test of a source file under its base name ("…/test_home.cpp" → "test_home").
bool add(const char* sourceFile, Run run);
// Runs the test named by argv[1] with the remaining arguments; lists the tests when none is named.
int runNamed(int argc, char** argv);
} // namespace TestRegistry

#define ORLAVI_REGISTER_TEST_RUN(TestClass, App, ...)                                                        \
    namespace {                                                                                              \
    int orlaviRun##TestClass(int argc, char** argv) {                                                        \
        App app(argc, argv);                                                                                 \
        __VA_ARGS__;                                                                                         \
        TestClass tc;                                                                                        \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    const bool orlaviRegistered##TestClass = TestRegistry::add(__FILE__, &orlaviRun##TestClass);             \
    }

// In place of QTEST_GUILESS_MAIN: a test without widgets.
#define ORLAVI_TEST_GUILESS_MAIN(TestClass) ORLAVI_REGISTER_TEST_RUN(TestClass, QCoreApplication, (void)0)
