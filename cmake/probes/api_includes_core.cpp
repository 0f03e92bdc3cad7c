// Must build: the service client sees Qt Core and Network.
#include "api/api.h"
#include <QNetworkReply>
