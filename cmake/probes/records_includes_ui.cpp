// Must not build: the records layer has no widgets and sees no building block.
#include "ui/theme.h"
