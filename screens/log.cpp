/*
 * Defines the screens' log category; debug and info messages are off by default.
 */
#include "screens/log.h"

Q_LOGGING_CATEGORY(lcScreens, "orlavi.screens", QtWarningMsg)
