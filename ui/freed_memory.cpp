#include "ui/freed_memory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

namespace {

// Once the page has shown: the walk through the heap takes a few milliseconds
// when it is large, which the first frame does not wait for.
constexpr int delayMs = 500;

void _return() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void returnSoon() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // One timer for the run, started again by every call: what is freed
    // meanwhile goes back with the rest.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(delayMs);
        QObject::connect(timer, &QTimer::timeout, app, &_return);
    }
    timer->start();
}

} // namespace FreedMemory
