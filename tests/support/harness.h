#pragma once
// Shared set-up for the Qt test programs: offscreen platform, test-mode standard
// paths (never the real home), the bundled fonts and the theme.

#include <QApplication>

namespace TestHarness {
void prepare(QApplication& app);
}

// Use in place of QTEST_MAIN for widget tests.
#define ORLAVI_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char** argv) {                                                                \
        QApplication app(argc, argv);                                                                \
        TestHarness::prepare(app);                                                                   \
        TestClass tc;                                                                                \
        return QTest::qExec(&tc, argc, argv);                                                        \
    }
