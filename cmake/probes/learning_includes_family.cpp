// Must not build: learning reaches over to the family pages.
#include "family/child_page.h"
