// Must not build: the session sits below the user interface.
#include "ui/theme.h"
