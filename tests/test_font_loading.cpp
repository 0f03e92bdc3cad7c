// The bundled fonts loaded the way the program starts: on a thread of their
// own while the first window (which shows no text yet) is built and shown,
// then applied. Every text after that is in the bundled faces, in every
// weight, as when they are loaded in one go.

#include "api/api.h"
#include "app/orlavi_app.h"
#include "runner/test_registry.h"
#include "session/session.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// As `orlavi` starts: the fonts begin loading, the window with the app (on its
// start view while the stored sign-in is read) is built and shown, and only
// then are they waited for.
void startAsTheProgramDoes(QApplication& app) {
    QStandardPaths::setTestModeEnabled(true);
    Brand::startLoadingFonts();
    auto* session = new Session(new Api(new QNetworkAccessManager, u"http://127.0.0.1:9"_s));
    Brand::applyStyle(app);
    auto* window = new QMainWindow; // deleted when the tests end
    session->setParent(window);
    window->setCentralWidget(new OrlaviApp(session));
    window->resize(640, 480);
    window->show();
    Brand::applyFonts(app);
}

} // namespace

class TestFontLoading : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { qDeleteAll(QApplication::topLevelWidgets()); }

    void everyWeightIsTheBundledFace_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("style");
        QTest::newRow("body") << QFont(Brand::body(14)) << u"Inter"_s << u"Regular"_s;
        QTest::newRow("body medium") << QFont(Brand::body(13, QFont::Medium)) << u"Inter"_s << u"Medium"_s;
        QTest::newRow("body semibold")
            << QFont(Brand::body(12.5, QFont::DemiBold)) << u"Inter"_s << u"SemiBold"_s;
        QTest::newRow("body bold") << QFont(Brand::body(16, QFont::Bold)) << u"Inter"_s << u"Bold"_s;
        QTest::newRow("heading") << QFont(Brand::heading(24)) << u"Plus Jakarta Sans"_s << u"Bold"_s;
        QTest::newRow("heading extra bold")
            << QFont(Brand::heading(28, QFont::ExtraBold)) << u"Plus Jakarta Sans"_s << u"ExtraBold"_s;
        QTest::newRow("icons") << Brand::iconFont(24) << u"Material Icons"_s << u"Regular"_s;
    }
    void everyWeightIsTheBundledFace() {
        QFETCH(QFont, font);
        QFETCH(QString, family);
        QFETCH(QString, style);
        const QFontInfo shown(font);
        QCOMPARE(shown.family(), family);
        QCOMPARE(QString(shown.styleName()).remove(u' '), style);
    }

    void theWindowShowedTheStartView() {
        OrlaviApp* app = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!app)
                app = top->findChild<OrlaviApp*>();
        QVERIFY(app);
        QCOMPARE(app->view(), OrlaviApp::View::starting);
    }

    void theApplicationFontIsTheBodyFont() {
        QCOMPARE(QFontInfo(QApplication::font()).family(), u"Inter"_s);
        QCOMPARE(QApplication::font().pixelSize(), 14);
    }
};

ORLAVI_REGISTER_TEST_RUN(TestFontLoading, QApplication, startAsTheProgramDoes(app))

#include "test_font_loading.moc"
