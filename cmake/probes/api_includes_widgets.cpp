// Must not build: the service client has no Qt Widgets.
#include <QWidget>
QWidget* probe();
