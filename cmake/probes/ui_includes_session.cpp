// Must build: the control that shows the probes see what their layer sees.
#include "session/session.h"
#include <QWidget>
