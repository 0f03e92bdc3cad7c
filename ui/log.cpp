/*
 * Defines a logging category that by default passes only warnings and worse.
 */
#include "ui/log.h"

Q_LOGGING_CATEGORY(lcUi, "orlavi.ui", QtWarningMsg)
