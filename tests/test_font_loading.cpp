// The bundled fonts loaded the way the program starts: on a thread of their
// own while the first window (which shows no text yet) is built and shown,
// then applied. Every text after that is in the bundled faces, in every
// weight, as when they are loaded in one go.

#include "api/api.h"
#include "app/orlavi_app.h"
#include "runner/test_registry.h"
#include "session/session.h"
#include "ui/row_list.h"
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
        QTest::newRow("outlined icons") << Brand::iconFont(24, Brand::IconStyle::outlined)
                                        << u"Material Icons Outlined"_s << u"Regular"_s;
    }

    // The outlined icons are the same names drawn as outlines: the same
    // glyph covers far fewer pixels than the filled one.
    void outlinedIconsAreOutlines_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("sparkle") << u"auto_awesome"_s;
        QTest::newRow("assignment") << u"assignment"_s;
        QTest::newRow("graduation cap") << u"school"_s;
        QTest::newRow("quiz") << u"quiz"_s;
    }
    void outlinedIconsAreOutlines() {
        QFETCH(QString, name);
        const auto drawn = [&name](Brand::IconStyle style) {
            QImage image(48, 48, QImage::Format_ARGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                Brand::icon(name, Qt::black, 48, style).paint(&painter, image.rect());
            }
            return image;
        };
        const QImage filled = drawn(Brand::IconStyle::filled);
        const QImage outlined = drawn(Brand::IconStyle::outlined);
        int inkFilled = 0, inkOutlined = 0, hollow = 0; // hollow: filled in the one, open in the other
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const bool a = qGray(filled.pixel(x, y)) < 128, b = qGray(outlined.pixel(x, y)) < 128;
                inkFilled += a;
                inkOutlined += b;
                hollow += a && !b;
            }
        QVERIFY2(inkOutlined > 20, qPrintable(QString::number(inkOutlined))); // a glyph, not a blank
        QVERIFY(inkOutlined < inkFilled);
        QVERIFY2(hollow > inkFilled / 12, qPrintable(u"%1 of %2"_s.arg(hollow).arg(inkFilled)));
    }
    void everyWeightIsTheBundledFace() {
        QFETCH(QFont, font);
        QFETCH(QString, family);
        QFETCH(QString, style);
        const QFontInfo shown(font);
        QCOMPARE(shown.family(), family);
        QCOMPARE(QString(shown.styleName()).remove(u' '), style);
    }

    // A painted row draws its leading icon in the style it asks for.
    void rowsDrawTheirIconsInTheirStyle() {
        const auto drawn = [](Brand::IconStyle style) {
            Row row;
            row.icon = u"assignment"_s;
            row.iconStyle = style;
            row.title = u"Fractions"_s;
            QImage image(300, 72, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            paintRow(&painter, image.rect(), row);
            painter.end();
            return image.copy(RowMetrics::paddingX, image.rect().center().y() - RowMetrics::iconSize / 2,
                              RowMetrics::iconSize, RowMetrics::iconSize);
        };
        QImage outlined(RowMetrics::iconSize, RowMetrics::iconSize, QImage::Format_ARGB32);
        outlined.fill(Qt::white);
        {
            QPainter painter(&outlined);
            painter.setFont(Brand::iconFont(RowMetrics::iconSize, Brand::IconStyle::outlined));
            painter.setPen(Brand::muted);
            painter.drawText(outlined.rect(), Qt::AlignCenter, u"assignment"_s);
        }
        QVERIFY(drawn(Brand::IconStyle::outlined) != drawn(Brand::IconStyle::filled));
        QCOMPARE(drawn(Brand::IconStyle::outlined), outlined);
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
