// Must not build: the notification watch has no widgets and sees no building block.
#include "ui/theme.h"
