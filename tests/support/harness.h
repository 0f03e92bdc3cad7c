#pragma once
// Shared set-up for the Qt test programs: offscreen platform, test-mode standard
// paths (never the real home), the bundled fonts and the theme.

#include "runner/test_registry.h"

#include <QApplication>

namespace TestHarness {
void prepare(QApplication& app);
}

// In place of QTEST_MAIN: a test of widgets, with the bundled fonts and the theme.
#define ORLAVI_TEST_MAIN(TestClass)                                                                          \
    ORLAVI_REGISTER_TEST_RUN(TestClass, QApplication, TestHarness::prepare(app))
