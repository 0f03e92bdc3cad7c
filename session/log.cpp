/*
 * Defines the session's log category, silent below warnings unless logging rules say otherwise.
 */
#include "session/log.h"

Q_LOGGING_CATEGORY(lcSession, "orlavi.session", QtWarningMsg)
