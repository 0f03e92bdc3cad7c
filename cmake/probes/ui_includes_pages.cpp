// Must not build: a building block that reaches up to the pages.
#include "shell/shell.h"
