// Must not build: a building block that reaches up to the pages.
#include "screens/shell.h"
