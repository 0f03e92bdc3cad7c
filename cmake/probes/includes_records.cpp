// Must build: the control beside includes_json_readers, so its failure means the include.
#include "records/shapes.h"
#include "session/session.h"
