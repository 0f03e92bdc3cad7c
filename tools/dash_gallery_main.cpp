// orlavi-dash-gallery: the dashboard kit's gallery in a window of its own, to
// look at the components (and resize them across the layouts' breakpoints)
// while changing them.
//
//   orlavi-dash-gallery

#include "dash_gallery.h"

#include "ui/theme.h"

#include <QApplication>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orlavi-dash-gallery"));
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);

    QWidget window;
    window.setWindowTitle(QStringLiteral("ORLAVI dashboard kit"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeDashGallery(&window));
    window.setMinimumSize(980, 660);
    window.resize(1280, 820);
    window.show();
    return QApplication::exec();
}
