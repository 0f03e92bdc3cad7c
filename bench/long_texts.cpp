// Long texts: each of the app's pages fed, by a scripted service on loopback,
// an answer whose longest text (a title, a description, instructions, a reason,
// a name, a question, an alert's body) is 1 MB long. For each page: from the
// moment it is opened to the end of the first frame painted with its content
// loaded, against the same page with the ordinary text in the same run (the
// median of several rounds each). The budget is an absolute one: every page
// shows within 1 s.
//
//   long_texts [rounds, default 3] [one case, by its key]

#include "api/api.h"
#include "console/account_detail_page.h"
#include "console/accounts_page.h"
#include "console/admin_activity.h"
#include "console/admin_list_page.h"
#include "console/admin_overview.h"
#include "console/review_list_page.h"
#include "console/review_page.h"
#include "dashboards/school_dash.h"
#include "dashboards/teaching.h"
#include "family/account.h"
#include "family/child_page.h"
#include "family/children_page.h"
#include "family/invoice_page.h"
#include "learning/absence.h"
#include "learning/assignments.h"
#include "learning/calendar.h"
#include "learning/exam_review.h"
#include "learning/exams.h"
#include "learning/home.h"
#include "learning/live.h"
#include "learning/notifications.h"
#include "learning/take_exam.h"
#include "platform/config.h"
#include "session/session.h"
#include "support/clock.h"
#include "support/fake_platform.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "ui/loader.h"
#include "ui/navigator.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Only the median with the 1 MB text is held to this. The ordinary text's figure is printed beside
// it for comparison and sets no limit of its own.
constexpr double kBudgetMs = 1000;
// 1 << 20 is 1,048,576, counted in bytes of UTF-8 and not in characters, so letters such as é use
// up two of them.
constexpr int kLongBytes = 1 << 20;
const QSize kWindow(1280, 820);

// Started once in main, before the first showPage. Every moment compared here comes from this one
// timer, so differences between them are meaningful.
QElapsedTimer monotonic;

// Fractions of a millisecond are kept: 1,500,000 ns gives 1.5.
double nowMs() {
    return double(monotonic.nsecsElapsed()) / 1e6;
}

// Sorts its own copy. With an even count it takes the upper of the middle two: index 2 of four
// values. A round that failed counts as -1 and sorts to the front, so {-1, 400, 420} still gives
// 400; main therefore looks at the minimum as well.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// A text of 1 MB (in UTF-8) that reads as prose: words, sentences and now and
// then a paragraph, with a few letters outside ASCII.
std::string longText() {
    // Built on the first call and kept, so later rounds pay only for a copy. showPage takes the
    // text before its clock starts, so neither cost enters a figure.
    static const std::string text = [] {
        static const char* words[] = {"fractions", "the",     "learner", "écoute", "of",      "and",
                                      "measure",   "answers", "Zürich",  "to",     "quickly", "chapter"};
        std::string out;
        // The last pass starts below kLongBytes and adds at most 12 bytes (the nine of "fractions"
        // and a three-byte paragraph break), so 32 spare bytes are enough to avoid growing the
        // buffer.
        out.reserve(kLongBytes + 32);
        for (int n = 0; int(out.size()) < kLongBytes; ++n) {
            // The n / 5 term shifts the walk through the twelve words every five steps, so the
            // text is not one short cycle repeated: n = 0 to 4 picks 0, 7, 2, 9, 4, and n = 5
            // gives 36 % 12 = 0.
            out += words[(n * 7 + n / 5) % 12];
            // The paragraph test comes first and wins where both hold. The first full stop follows
            // the 13th word (n = 12), the first paragraph break the 97th (n = 96).
            out += n % 97 == 96 ? ".\n\n" : n % 13 == 12 ? ". " : " ";
        }
        // Cuts off what the last pass added beyond the size, which may fall between the two bytes
        // of an é or ü.
        out.resize(kLongBytes);
        // Never cut inside a character: back to the start of the last one.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
            out.pop_back();
        // The loop above has removed the trailing continuation bytes; this removes the lead byte
        // they belonged to. An é (C3 A9) at the very end goes entirely, even if it was whole, so
        // the text may be a byte or two under kLongBytes but stays valid UTF-8.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0)
            out.pop_back();
        return out;
    }();
    return text;
}

// Does nothing: pages that open others get a navigator that goes nowhere.
class StillNavigator : public Navigator {
public:
    // Empty on purpose: a page that asks to go elsewhere stays in place and remains the one being
    // measured.
    void go(const QString&, std::optional<QString>) override {}
    void openChild(QWidget*, qint64) override {}
};

// Watches every frame of the program; armed on a page, it notes the end of the
// first frame painted after every Loader in the page has finished.
class FrameWatch : public QObject {
    Q_OBJECT
public:
    // A filter on the application object sees the events of every widget in this thread, so one
    // watch serves all the windows that showPage creates in turn.
    FrameWatch() { qApp->installEventFilter(this); }
    ~FrameWatch() override { qApp->removeEventFilter(this); }

    // Call this before the page can paint its content. Clearing paintedAt_ matters because the
    // same watch is used for every round: with an old value left in place, wait would return at
    // once with the previous page's moment. An empty `ready` selects the Loader check in _loaded.
    void arm(QWidget* page, std::function<bool(QWidget*)> ready) {
        page_ = page;
        ready_ = std::move(ready);
        paintedAt_ = -1;
    }
    // Waits (the event loop running) for the frame; the moment it ended, or
    // a negative figure when none came within `limitMs`.
    double wait(int limitMs) {
        // The frame may already have come between arm and this call. Its signal is then past, and
        // a loop started now would run until the time limit.
        if (paintedAt_ < 0) {
            QEventLoop loop;
            connect(this, &FrameWatch::framed, &loop, &QEventLoop::quit);
            // The loop is the context of both connections, so when it goes out of scope a timer
            // still pending can no longer call into it.
            QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Ends the watch: frames painted later, while the page is being checked or taken down, no
        // longer consult it.
        page_ = nullptr;
        return paintedAt_;
    }

signals:
    void framed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Top-level windows paint and flush their widgets on an UpdateRequest, so other events and
        // other objects pass straight through. The inFrame_ test lets through the event sent again
        // below, which meets this same filter a second time; without it the filter would call
        // itself endlessly.
        if (event->type() != QEvent::UpdateRequest || inFrame_ || !watched->isWidgetType() ||
            !static_cast<QWidget*>(watched)->isWindow())
            return false;
        // The whole frame (painting and flushing) runs here, to time its end.
        inFrame_ = true;
        // Asked before painting, so that the frame counts only if the content was there when it
        // began. Content that turns up during the painting waits for the next frame.
        const bool ready = page_ && _loaded();
        QCoreApplication::sendEvent(watched, event);
        inFrame_ = false;
        // Only the first frame that qualifies is noted; later ones leave the moment alone until
        // arm clears it.
        if (ready && paintedAt_ < 0) {
            paintedAt_ = nowMs();
            emit framed();
        }
        // The window has already handled the event through sendEvent. Returning false would
        // deliver it again and paint the frame twice.
        return true;
    }

private:
    // A case's own test replaces the Loader check altogether. The caller has made sure that page_
    // is not null.
    bool _loaded() const {
        if (ready_)
            return ready_(page_);
        const QList<Loader*> loaders = page_->findChildren<Loader*>();
        // With no Loader found there is nothing to tell that the content has come. Without this
        // line the loop below would pass an empty list as loaded.
        if (loaders.isEmpty())
            return false;
        // Any state but loading counts as finished, whatever the outcome. That the content really
        // arrived is checked by showPage, which looks for the text itself.
        for (Loader* loader : loaders)
            if (loader->state() == Loader::State::loading)
                return false;
        return true;
    }

    // Becomes null by itself if the page is deleted, and the filter tests it before use.
    QPointer<QWidget> page_;
    std::function<bool(QWidget*)> ready_;
    double paintedAt_ = -1;
    bool inFrame_ = false;
};

// Deferred deletions are sent explicitly because processEvents, called outside a running event
// loop, leaves them queued. Three passes give work posted by one pass a chance to run in the next.
void settle() {
    for (int n = 0; n < 3; ++n) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// One scripted reply. The method defaults to GET, so only the case that starts a test attempt has
// to name another.
struct Answer {
    QString path;
    QByteArray body;
    const char* method = "GET";
};

// One page: what it asks for, with a place for the long text.
struct Case {
    // Matched against the second command-line argument, and also the file name of the page's
    // picture.
    QString key;
    QString name; // "the assignment page (instructions)"
    // The answers, with `text` in the longest field.
    std::function<std::vector<Answer>(const std::string& text)> answers;
    std::function<QWidget*(Session*)> make;
    // Whether the page has its content (by default: every Loader in it has finished).
    std::function<bool(QWidget*)> ready = {};
};

// The order of the members matters: the session is built from server.url(), so the server must
// come first. It is also destroyed last, after the session that talks to it.
struct Parts {
    ScriptedServer server;
    Session session{new Api(new QNetworkAccessManager, server.url(), std::chrono::seconds(60))};
};

// The page from its opening to its painted content: milliseconds, or a
// negative figure when it did not show within `limitMs`.
double showPage(Parts& parts, const Case& c, const std::string& text, FrameWatch& watch, int limitMs) {
    // Each call scripts its paths anew with another text, so the script of the previous call is
    // dropped first.
    parts.server.clearScript();
    for (const Answer& answer : c.answers(text))
        parts.server.on(answer.method, answer.path, 200, answer.body);
    auto* window = new QWidget;
    window->resize(kWindow);
    // There is no layout in the window, so the stack is given the window's size by hand.
    auto* stack = new PageStack(window);
    stack->resize(kWindow);
    // A plain root page lets the window be created, shown and painted before the clock starts, so
    // the figure covers the page alone.
    stack->setRoot(new QLabel(u"Start"_s));
    window->show();
    settle();
    // Taken before the page is constructed: building its widgets, the request, the decoding and
    // the layout all count.
    const double start = nowMs();
    QWidget* page = c.make(&parts.session);
    // Armed before the push, so that a frame painted as early as during the push is not missed.
    watch.arm(page, c.ready);
    stack->push(page, u"Page"_s);
    double end = watch.wait(limitMs);
    // The text is on show (whole, or its start in an elided line).
    const QString opening = QString::fromStdString(text.substr(0, 24));
    // The opening is the first 24 bytes: "Answer all questions in " or "fractions answers learne".
    // Both are plain ASCII, so the cut splits no character. This search comes after `end` is taken
    // and adds nothing to the figure.
    bool shown = false;
    for (const QString& seen : visibleTexts(page))
        shown = shown || seen.contains(opening);
    // LONG_TEXTS_SHOTS=folder keeps a picture of each page with the long text.
    const QString shots = qEnvironmentVariable("LONG_TEXTS_SHOTS");
    // The size tells the two texts apart: the ordinary one has 43 bytes. Each round writes the
    // same file, so the last one's picture remains.
    if (!shots.isEmpty() && text.size() > 1000)
        window->grab().save(shots + u'/' + c.key + u".png"_s);
    // A frame in time is not enough: an error message or an empty page would also be painted
    // quickly. What was on show instead is printed, cut to 2,000 characters because it may hold a
    // very long text.
    if (!shown) {
        std::fprintf(stderr, "%s: the text is not on show:\n%s\n", qPrintable(c.key),
                     qPrintable(visibleText(page).left(2000)));
        end = -1;
    }
    // Takes the stack down with it; settling then clears deferred deletions before the next
    // measurement begins.
    delete window;
    settle();
    return end < 0 ? -1 : end - start;
}

// --- the pages and their answers ---

Json parsed(const char* json) {
    return Json::parse(json);
}

// One answer {"data": data} with `text` at `pointer` ("/items/0/title").
Answer answer(const char* path, Json data, const char* pointer, const std::string& text) {
    // `data` is this function's own copy. A pointer such as "/0/title" means the title of the
    // first element of an array.
    data[Json::json_pointer(pointer)] = text;
    return {QString::fromUtf8(path), dataAnswer(data)};
}

Case page(const char* key, const char* name, const char* path, const char* json, const char* pointer,
          std::function<QWidget*(Session*)> make, std::function<bool(QWidget*)> ready = {}) {
    // The lambda copies the pointers and not the characters, so path, json and pointer must
    // outlive the case; string literals do. The JSON is parsed afresh on each call.
    return {QString::fromUtf8(key), QString::fromUtf8(name),
            [=](const std::string& t) { return std::vector<Answer>{answer(path, parsed(json), pointer, t)}; },
            std::move(make), std::move(ready)};
}

// One navigator shared by the pages that need one, kept until the program ends so that it outlives
// them all.
StillNavigator* navigator() {
    static auto* still = new StillNavigator;
    return still;
}

// In each entry the pointer names the field to be filled, mostly left as "" in the JSON. A last
// function is given where the page itself, and not its Loaders, tells when the content is in.
std::vector<Case> cases() {
    std::vector<Case> all{
        page("home", "the home page (an alert's text)", "/api/v1/home", R"({
            "user": {"name": "Ada Obi", "unread_notifications": 3},
            "enrolments": [{"class": "Year 9 Maths", "school": "North High"}],
            "due": [{"title": "Fractions sheet", "class": "Year 9 Maths", "due_at": "2025-03-04T09:00:00",
                     "school_slug": "north"}],
            "live": [], "missed_classes": [], "children": [],
            "notifications": [{"read": false, "title": "New work set", "body": "",
                               "created_at": "2025-03-04T10:00:00"}]})",
             "/notifications/0/body", [](Session* s) -> QWidget* { return new HomePage(s, navigator()); }),
        page("assignments", "the assignments (a title)", "/api/v1/schools/north/assignments",
             R"([{"id": 1, "title": "", "class": "9B", "due_at": "2025-03-05T15:00:00", "status": "open",
                 "state": "open", "state_label": "To do"}])",
             "/0/title", [](Session* s) -> QWidget* { return new AssignmentsPage(s, u"north"_s); }),
        page("assignment", "the assignment page (instructions)", "/api/v1/schools/north/assignments/5",
             R"({"id": 5, "title": "Fractions worksheet", "due_at": "2025-03-05T15:05:00",
                "max_score": 20, "allow_late": false, "files": [], "open": true, "status": "open",
                "submission_type": "both", "submission": null, "instructions": ""})",
             "/instructions", [](Session* s) -> QWidget* { return new AssignmentPage(s, u"north"_s, 5); }),
        page("exams", "the tests (a title)", "/api/v1/schools/north/exams",
             R"([{"id": 5, "title": "", "kind": "test", "class": "9B", "subject": "Maths",
                "duration_minutes": 30, "opens_at": "2025-03-03T09:00:00", "closes_at": "2025-03-07T17:00:00",
                "window_open": true, "in_progress": false, "attempts_used": 0, "max_attempts": 2}])",
             "/0/title", [](Session* s) -> QWidget* { return new ExamsPage(s, u"north"_s); }),
        page("exam", "a test's page (instructions)", "/api/v1/schools/north/exams/5",
             R"({"id": 5, "title": "Fractions quiz", "kind": "test", "class": "9B", "subject": "Maths",
                "duration_minutes": 30, "opens_at": "2025-03-03T09:00:00", "closes_at": "2025-03-07T17:00:00",
                "window_open": true, "in_progress": false, "attempts_used": 0, "max_attempts": 2,
                "free_navigation": true, "instructions": ""})",
             "/instructions", [](Session* s) -> QWidget* { return new ExamPage(s, u"north"_s, 5); }),
        page("exam-review", "a marked test (a question's text)",
             "/api/v1/schools/north/exams/5/attempts/44/review",
             R"({"score": 18, "max_score": 20, "percent": 90, "questions": [
                {"prompt": "", "marks": 2, "marks_awarded": 1, "correct": false, "your_answer": "Three",
                 "accepted_answers": ["Two"], "feedback": "Three is prime too."}]})",
             "/questions/0/prompt",
             [](Session* s) -> QWidget* { return new Exams::ReviewPage(s, u"north"_s, 5, 44); }),
        page(
            "live", "the live classes (a title)", "/api/v1/schools/north/live",
            R"({"upcoming": [{"id": 7, "school_slug": "north", "title": "", "starts_at": "2025-03-05T15:05:00",
                "duration_minutes": 45, "class": "Year 9 Maths", "host": "Ms Okafor"}], "recent": []})",
            "/upcoming/0/title", [](Session* s) -> QWidget* { return new LivePage(s, u"north"_s); }),
        page("calendar", "the calendar (an entry's description)", "/api/v1/schools/north/calendar",
             R"([{"date": "2025-03-05", "cat": "event", "title": "Sports day", "label": "Event",
                "time": "09:00", "desc": ""}])",
             "/0/desc", [](Session* s) -> QWidget* { return new CalendarPage(s, u"north"_s); }),
        page("absence", "a missed class (a reason)", "/api/v1/absences/31",
             R"({"class_title": "Year 9 Maths", "student": "Ada Obi", "missed_at": "2025-03-03T09:00:00",
                "label": "Reason needed", "reply_by": "2025-03-07T17:00:00", "open": true, "reason": null,
                "reasons": {"sick": "Ill or injured", "appointment": "", "other": "Other"}})",
             "/reasons/appointment", [](Session* s) -> QWidget* { return new AbsencePage(s, 31); }),
        page(
            "alerts", "the alerts (an alert's text)", "/api/v1/notifications",
            R"([{"id": 1, "title": "New mark", "body": "", "created_at": "2025-03-04T10:00:00",
                "read": false, "link": ""}])",
            "/0/body", [](Session* s) -> QWidget* { return new NotificationsPage(s); },
            [](QWidget* w) { return !static_cast<NotificationsPage*>(w)->isLoading(); }),
        page("children", "the children (a name)", "/api/v1/children",
             R"([{"id": 7, "name": "", "level": "Secondary", "class_year": "Year 9"}])", "/0/name",
             [](Session* s) -> QWidget* { return new ChildrenPage(s); }),
        page("child", "a child's page (a name)", "/api/v1/children/7",
             R"({"name": "", "level": "Secondary", "class_year": "Year 9",
                "schools": [{"class": "9B", "school": "North High"}]})",
             "/name", [](Session* s) -> QWidget* { return new ChildPage(s, 7); }),
        page("invoice", "an invoice (a line's label)", "/api/v1/children/7/invoices/12",
             R"({"number": "INV-12", "school": "North High", "term": "Spring 2025",
                "issued_on": "2025-03-01", "due_on": "2025-03-31", "status": "partial", "status_label": "Part paid",
                "lines": [{"label": "", "amount": {"text": "£400.00"}}],
                "total": {"text": "£400.00"}, "paid": {"text": "£150.00"}, "balance": {"text": "£250.00"},
                "payments": []})",
             "/lines/0/label", [](Session* s) -> QWidget* { return new InvoicePage(s, 7, 12); }),
        page("school", "a school's dashboard (the school's name)", "/api/v1/schools/north/dashboard", R"({
                "school": {"name": "", "status": "approved", "session": "2024/2025", "term": "Second term"},
                "kpis": [{"key": "students", "value": 420, "label": "Students"}],
                "activity": {"submissions": [], "tests": [], "live": []},
                "classes": [{"name": "JSS 2 Gold", "class_teacher": "Daniel Eze", "students": 30}],
                "live": [], "recent": []})",
             "/school/name", [](Session* s) -> QWidget* { return new SchoolDashboardPage(s, u"north"_s); }),
        page("teaching", "the teaching page (a school's name)", "/api/v1/teaching",
             R"({"schools": [{"name": ""}]})", "/schools/0/name",
             [](Session* s) -> QWidget* { return new TeachingPage(s); }),
        page(
            "overview", "the console's overview (a name in the queue)", "/api/v1/admin/overview",
            R"({"range": {"key": "7d", "label": "7 DAYS"}, "ranges": {"7d": "7 days"},
                "kpis": [{"key": "students", "label": "Learners", "total": 1500, "new": 25}],
                "queue": {"institutions": 3, "professionals": 4, "suspended": 2}, "mix": [], "features": [],
                "can": {"institutions": true, "users": true},
                "review_queue": [{"kind": "institution", "id": 9, "name": "", "sub": "school",
                                  "created_at": "2025-03-04T11:00:00", "status": "pending"}], "recent": []})",
            "/review_queue/0/name",
            [](Session* s) -> QWidget* { return new AdminOverviewPage(s, navigator()); },
            [](QWidget* w) {
                // The cast is unchecked: it relies on this same case's `make` having created an
                // AdminOverviewPage. Keep the two in step when changing either.
                auto* overview = static_cast<AdminOverviewPage*>(w);
                return overview->overview().has_value() && !overview->isLoading();
            }),
        page(
            "accounts", "the accounts (a name)", "/api/v1/admin/users",
            R"([{"id": 1, "name": "", "email": "a@x.test", "account_type": "learner",
                "status": "active"}])",
            "/0/name", [](Session* s) -> QWidget* { return new AccountsPage(s); },
            [](QWidget* w) { return static_cast<AccountsPage*>(w)->result().has_value(); }),
        page("account", "an account (the reason it was suspended)", "/api/v1/admin/users/15",
             R"({"name": "Kemi Bello", "email": "kemi@x.test", "account_type": "learner",
                "status": "suspended", "can_suspend": true, "created_at": "2024-09-01T08:00:00",
                "last_login_at": null, "mfa": true, "email_verified": false, "app_devices": 2,
                "suspended_reason": "", "roles": [], "history": []})",
             "/suspended_reason", [](Session* s) -> QWidget* { return new AccountDetailPage(s, 15); }),
        page(
            "review-list", "the schools to review (a name)", "/api/v1/admin/institutions",
            R"([{"id": 4, "name": "", "type": "school", "status": "pending",
                "created_at": "2025-03-01T09:00:00"}])",
            "/0/name", [](Session* s) -> QWidget* { return new ReviewListPage(s, u"institutions"_s); },
            [](QWidget* w) { return static_cast<ReviewListPage*>(w)->result().has_value(); }),
        page("review", "a school to review (its address)", "/api/v1/admin/institutions/4",
             R"({"name": "Sunrise", "status": "pending", "created_at": "2025-03-01T09:00:00",
                "type": "school", "category": "nursery_primary", "address": "", "lga": "Ikeja", "state": "Lagos",
                "contact_email": "office@sunrise.test", "contact_phone": null, "registration_number": "RC 1",
                "representative": "Musa", "position": "Proprietor", "created_by": "Musa",
                "created_by_email": "musa@x.test", "choices": ["approve", "reject"], "documents": [],
                "history": []})",
             "/address", [](Session* s) -> QWidget* { return new ReviewPage(s, u"institutions"_s, 4); }),
    };
    // Taking a test: the question on show, from the answer that starts the attempt.
    all.push_back({u"take-exam"_s, u"taking a test (a question's text)"_s,
                   [](const std::string& t) {
                       // Written out by hand because page() can only describe a GET, while this
                       // answer belongs to a POST.
                       Json start =
                           parsed(R"({"questions": [{"id": 1, "type": "text", "prompt": "", "marks": 2}],
                           "seconds_left": 1800, "free_navigation": true})");
                       start["questions"][0]["prompt"] = t;
                       return std::vector<Answer>{
                           {u"/api/v1/schools/north/exams/5/start"_s, dataAnswer(start), "POST"}};
                   },
                   [](Session* s) -> QWidget* {
                       // The id 5 has to agree with the "/exams/5/start" path scripted above.
                       return new TakeExamPage(
                           s, u"north"_s, Exam::read(Record(Json{{"id", 5}, {"title", "Fractions quiz"}})));
                   },
                   [](QWidget* w) { return w->findChild<QWidget*>(u"exam-questions"_s) != nullptr; }});
    return all;
}

} // namespace

// Exits with 0 when every case run met the budget, 1 when at least one missed it or did not show,
// and 2 when the key given matches no case.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Points Qt's standard locations at test folders, so a run leaves the user's own settings and
    // data alone. It has to come before anything asks for those locations.
    QStandardPaths::setTestModeEnabled(true);
    Brand::apply(app);
    // atoi gives 0 for text that is not a number, which is raised to 1: "abc" runs one round, no
    // argument runs three.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    monotonic.start();

    // The clock, platform and configuration are set up before the first page is constructed, and
    // stay alive until the last is gone.
    TestClock clock(PageFixture::defaultNow());
    FakePlatform platform;
    Config::set({u"https://learn.example.org"_s, u"help@example.org"_s});
    Parts parts;
    // Declared after the application, so it is destroyed first and can still remove its filter
    // from qApp.
    FrameWatch watch;
    const std::string shortText = "Answer all questions in your exercise book.";

    bool allMet = true;
    int shown = 0;
    for (const Case& c : cases()) {
        if (!only.isEmpty() && c.key != only)
            continue;
        ++shown;
        std::vector<double> ordinary, longOnes;
        // The two texts take turns within each round, so a slow spell of the machine is likely to
        // touch both figures and not just one.
        for (int round = 0; round < rounds; ++round) {
            ordinary.push_back(showPage(parts, c, shortText, watch, 30'000));
            longOnes.push_back(showPage(parts, c, longText(), watch, 60'000));
        }
        const double base = median(ordinary);
        const double figure = median(longOnes);
        // One long-text round without the text on show fails the case, even where the median looks
        // fine: {-1, 400, 420} has the median 400 but the minimum -1.
        const bool failed = *std::min_element(longOnes.begin(), longOnes.end()) < 0 || base < 0;
        const bool met = !failed && figure <= kBudgetMs;
        // A miss is remembered and the remaining cases still run, so one run reports on every page
        // chosen.
        allMet = allMet && met;
        std::printf("%s: ordinary text %.0f ms, 1 MB text %s\n", qPrintable(c.name), base,
                    failed ? "did not show within 60 s" : qPrintable(u"%1 ms"_s.arg(figure, 0, 'f', 0)));
        std::printf("budget %s with a 1 MB text shown within 1 s: %s: %s\n", qPrintable(c.name),
                    failed ? "not shown" : qPrintable(u"%1 ms"_s.arg(figure, 0, 'f', 0)),
                    met ? "met" : "missed");
        // Sends each case's lines out at once, which matters when the output goes to a file or a
        // pipe and would otherwise be held back.
        std::fflush(stdout);
    }
    // Reached only with a key that matched nothing. Without this a mistyped key would end as a
    // success, since allMet starts out true.
    if (shown == 0) {
        std::fprintf(stderr, "long_texts: no case named %s\n", qPrintable(only));
        return 2;
    }
    return allMet ? 0 : 1;
}

#include "long_texts.moc"
