// Must not build: the files the app writes are made without Qt Widgets.
#include <QWidget>
QWidget* probe();
