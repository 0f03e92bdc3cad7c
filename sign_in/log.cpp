/*
 * Defines the sign-in logging category, which by default logs warnings and above.
 */
#include "sign_in/log.h"

Q_LOGGING_CATEGORY(lcSignIn, "orlavi.signin", QtWarningMsg)
