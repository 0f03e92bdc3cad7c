/*
 * Defines the "orlavi.api" category; debug and info messages start disabled.
 */
#include "api/log.h"

Q_LOGGING_CATEGORY(lcApi, "orlavi.api", QtWarningMsg)
