// Must build: family shows learning's live-class tile and absence page.
#include "learning/live.h"
