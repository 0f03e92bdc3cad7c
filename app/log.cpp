/*
 * Defines lcApp once, with only warnings and worse enabled by default.
 */
#include "app/log.h"

Q_LOGGING_CATEGORY(lcApp, "orlavi.app", QtWarningMsg)
