// Pictures of the desktop notes as the desktop's own notification server shows
// them: the watch and the host's notifier, as the program runs them, on the
// session bus of a virtual display where a real server (dunst) answers. The
// service is the tests' scripted one, answering as the platform would for a
// learner, with each moment placed a few seconds ahead, so every kind is told
// at its own time and pictured as it comes:
//
//   live-classes.png   a class starting now, then another in 5 minutes
//   work-due.png       work due in 1 hour
//   alerts.png         new alerts, counting up in one note
//   test-time.png      a test's 5 minutes left, replaced by its 1 minute left
//
//   orlavi-notes-tour --out FOLDER       (under xvfb-run with dunst on the session bus:
//                                         tools/notes_pictures.sh)

#include "api/api.h"
#include "host/desktop_notifier.h"
#include "notify/watch.h"
#include "platform/config.h"
#include "platform/notification_settings.h"
#include "platform/platform.h"
#include "session/session.h"
#include "support/fake_platform.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/wait.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

void run(qint64 milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string inSeconds(qint64 seconds) {
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate).toStdString();
}

Json user(qint64 unread) {
    return {{"id", 7},
            {"name", "Ada Obi"},
            {"roles", {"learner"}},
            {"unread_notifications", unread},
            {"institutions",
             Json::array({institution("greenfield-academy", "Greenfield Academy", {"inst.learning"})})}};
}

Json liveClass(int id, qint64 startsIn, const char* title, const char* klass, const char* host) {
    return {{"id", id},
            {"school_slug", "greenfield-academy"},
            {"title", title},
            {"status", "scheduled"},
            {"starts_at", inSeconds(startsIn)},
            {"duration_minutes", 40},
            {"class", klass},
            {"host", host},
            {"can_join", true}};
}

// Forwards to the desktop's notifier and remembers what went out.
class CountingNotifier : public Notifier {
public:
    explicit CountingNotifier(Notifier* real)
        : real_(real) {
        connect(real_, &Notifier::actionInvoked, this, &Notifier::actionInvoked);
        connect(real_, &Notifier::closed, this, &Notifier::closed);
    }
    ~CountingNotifier() override { delete real_; }

    QCoro::Task<quint32> show(DesktopNote note) override {
        const QString title = note.title;
        const quint32 id = co_await real_->show(std::move(note));
        shown.append(title);
        ids.append(id);
        co_return id;
    }
    void close(quint32 id) override { real_->close(id); }

    QStringList shown;
    QList<quint32> ids;

private:
    Notifier* real_;
};

bool waitFor(const CountingNotifier& notifier, qsizetype count, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (notifier.shown.size() < count && waited.elapsed() < limitMs)
        run(50);
    return notifier.shown.size() >= count;
}

// The top right of the screen, where the server stacks its notes.
bool picture(const QString& folder, const QString& name) {
    run(900); // drawn by the server
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    const QRect corner(area.right() - 520, 0, 520, 420);
    const QPixmap shot = screen->grabWindow(0, corner.x(), corner.y(), corner.width(), corner.height());
    const QString path = QDir(folder).filePath(name);
    if (!shot.save(path)) {
        std::fprintf(stderr, "orlavi-notes-tour: could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);
    QCommandLineParser parser;
    const QCommandLineOption outOption(u"out"_s, u"The folder of the pictures."_s, u"folder"_s);
    parser.addOption(outOption);
    parser.process(app);
    const QString out = parser.value(outOption);
    if (out.isEmpty() || !QDir().mkpath(out)) {
        std::fprintf(stderr, "orlavi-notes-tour: give a folder with --out\n");
        return 2;
    }

    // A plain desktop behind the notes.
    QWidget desktop;
    desktop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    desktop.setStyleSheet(u"background: %1;"_s.arg(Brand::css(Brand::background)));
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();

    FakePlatform platform;
    ScriptedServer server;
    Config::set({u"https://learn.orlavi.example"_s, u"help@example.org"_s});
    QTemporaryDir icons;
    auto* notifier = new CountingNotifier(new FreedesktopNotifier(nullptr, icons.path()));
    Platform::setNotifier(notifier);
    Platform::setNotificationPreferences(new NotificationPreferences);

    const Json due = Json::array({{{"id", 31},
                                   {"title", "Persuasive essay: school uniforms"},
                                   {"class", "JSS 2 Gold"},
                                   {"school", "Greenfield Academy"},
                                   {"school_slug", "greenfield-academy"},
                                   {"due_at", inSeconds(3600 + 14)}}});
    const Json live = Json::array(
        {liveClass(1, 3, "Mathematics: solving for x", "JSS 2 Gold", "Daniel Okafor"),
         liveClass(2, 5 * 60 + 6, "English Language: persuasive writing", "JSS 2 Gold", "Halima Sani")});
    server.on("GET", "/api/v1/home", 200,
              dataAnswer(Json{{"user", {{"name", "Ada Obi"}}}, {"live", live}, {"due", due}}));
    server.on("GET", "/api/v1/me", 200, dataAnswer(user(12)));
    server.on("GET", "/api/v1/notifications", 200,
              QByteArray::fromStdString(
                  Json{{"data",
                        {{{"id", 412},
                          {"title", "Marks released: Algebra practice"},
                          {"body", "Mr Okafor marked your answers. Open the test to see them."},
                          {"read", false}},
                         {{"id", 411}, {"title", "Live class moved"}, {"body", ""}, {"read", false}}}}}
                      .dump()));

    Session session(new Api(new QNetworkAccessManager, server.url(), 10s));
    TestWait::done(session.adopt(u"token"_s, asMap(JsonRef(user(12)))));
    auto* watch = new NotificationWatch(
        &session,
        WatchTiming{.meEvery = 1s, .homeEvery = 10min, .firstHomeAfter = 200ms, .longestWait = 10s});

    bool ok = waitFor(*notifier, 2, 20000) && picture(out, u"live-classes.png"_s);
    for (const quint32 id : notifier->ids)
        notifier->close(id);
    ok = ok && waitFor(*notifier, 3, 20000) && picture(out, u"work-due.png"_s);
    notifier->close(notifier->ids.last());

    server.on("GET", "/api/v1/me", 200, dataAnswer(user(13)));
    ok = ok && waitFor(*notifier, 4, 10000);
    server.on("GET", "/api/v1/me", 200, dataAnswer(user(14)));
    ok = ok && waitFor(*notifier, 5, 10000) && picture(out, u"alerts.png"_s);
    notifier->close(notifier->ids.last());

    watch->testTimeRunningOut(u"Quick-fire times tables"_s, 5);
    ok = ok && waitFor(*notifier, 6, 5000);
    run(1200);
    watch->testTimeRunningOut(u"Quick-fire times tables"_s, 1);
    ok = ok && waitFor(*notifier, 7, 5000) && picture(out, u"test-time.png"_s);

    std::printf("told: %s\n", qPrintable(notifier->shown.join(u" | "_s)));
    delete watch;
    Platform::setNotifier(nullptr);
    if (!ok) {
        std::fprintf(stderr, "orlavi-notes-tour: not every note came (%lld of 7)\n",
                     (long long)notifier->shown.size());
        return 1;
    }
    return 0;
}
