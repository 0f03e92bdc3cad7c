#pragma once
// Debug output of this layer, off unless QT_LOGGING_RULES turns on "orlavi.app.debug".
// Never a token, password or code in it.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
