// Must not build: pages and the dashboard kit take values, never JSON.
#include "api/json.h"
