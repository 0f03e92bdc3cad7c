/*
 * Switches standard paths to test mode and names the application before applying the theme.
 */
#include "support/harness.h"

#include "ui/theme.h"

#include <QStandardPaths>

namespace TestHarness {

void prepare(QApplication& app) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setApplicationName(QStringLiteral("orlavi-tests"));
    Brand::apply(app);
}

} // namespace TestHarness
