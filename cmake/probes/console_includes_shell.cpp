// Must not build: a page reaches up to the shell that shows it.
#include "shell/shell.h"
