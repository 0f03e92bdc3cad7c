/*
 * Lets staff work through applications: a filtered list of schools or educators, and a page for
 * one application with its facts, documents, history and decision buttons. A row opens that page
 * through openReviewPage(), which pushes it on the page stack and returns a bool; the list loads
 * again when it is true. ReviewPage gets its record through a Loader, whose build function draws
 * it. A decision is posted to the server, and the answer, kept in decided_, is drawn from then on
 * in place of the fetched record. Documents are downloaded to a temporary folder and opened from
 * there.
 */
#include "console/admin_review.h"
#include "ui/text_role.h"

#include "api/api_exception.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "dash/labels.h"
#include "dash/panel.h"
#include "platform/platform.h"
#include "session/session.h"
#include "ui/dialogs.h"
#include "ui/format.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include "ui/downloads.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Anything but the exact word "institutions" counts as the educators' kind. Both page constructors
// use this to reduce what they are given to one of two words, which then goes into request paths.
bool _institutions(const QString& kind) {
    return kind == u"institutions"_s;
}

struct StatusFilter {
    QString status;
    QString label;
};
// The order here is the order of the chips, and _syncChips() pairs chip n with entry n. "all" has
// no count of its own in that pairing; its number is summed from the others.
const QList<StatusFilter>& _statusFilters() {
    static const QList<StatusFilter> filters{
        {u"pending"_s, u"Waiting"_s},     {u"info_requested"_s, u"More info asked"_s},
        {u"approved"_s, u"Approved"_s},   {u"rejected"_s, u"Rejected"_s},
        {u"suspended"_s, u"Suspended"_s}, {u"all"_s, u"All"_s}};
    return filters;
}

// Takes the kind as an argument because it runs for the base class's constructor, before kind_ is
// set.
AdminListPage::Look _reviewLook(const QString& kind) {
    AdminListPage::Look look;
    look.emptyText = u"Nothing here."_s;
    look.emptyIcon = u"inbox"_s;
    look.avatar = _institutions(kind) ? Tone::purple : Tone::amber;
    look.clickable = true;
    return look;
}

// The chip is made without text: _syncChips() writes its label and count.
QPushButton* _chip(const QString& status) {
    auto* chip = new QPushButton;
    chip->setObjectName(u"status-chip-"_s + status);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    // One arg() call fills both %1 marks, so the background and the border get the same colour.
    chip->setStyleSheet(u"QPushButton { border-radius: 16px; padding: 6px 14px; font-weight: 600; }"
                        "QPushButton:checked { background: %1; color: white; border-color: %1; }"_s.arg(
                            Brand::css(Brand::ink)));
    return chip;
}

} // namespace

ReviewListPage::ReviewListPage(Session* session, QString kind, QWidget* parent)
    : AdminListPage(session, _reviewLook(kind), parent)
    , kind_(_institutions(kind) ? u"institutions"_s : u"professionals"_s) {
    setObjectName(u"review-list-page"_s);
    const bool schools = _institutions(kind_);
    auto* header = new DashHeader(
        schools ? u"Schools and organisations"_s : u"Independent educators"_s,
        schools ? u"Approve new schools and CBT organisations, ask for more information, or suspend."_s
                : u"Check documents and approve educators before they can publish courses."_s);
    QList<QWidget*> filters;
    for (const StatusFilter& filter : _statusFilters()) {
        QPushButton* chip = _chip(filter.status);
        const QString status = filter.status;
        // A click sets the status first, then redraws the chips, so the choice shows before the
        // answer does. _restart() goes back to page 1, as the present page number may not exist
        // under another status.
        connect(chip, &QPushButton::clicked, this, [this, status] {
            status_ = status;
            _syncChips();
            _restart();
        });
        chips_ << chip;
        filters << chip;
    }
    // Only institutions have a type to filter by. For educators type_ stays null, which _query()
    // has to allow for.
    if (schools) {
        type_ = new FilterBox({{QString(), u"All types"_s},
                               {u"school"_s, u"Schools"_s},
                               {u"cbt_organisation"_s, u"CBT organisations"_s}});
        type_->setObjectName(u"type-filter"_s);
        // activated is sent only when the user picks an entry, so changing the box from code would
        // not start a load.
        connect(type_, &QComboBox::activated, this, [this] { _restart(); });
        filters << type_;
    }
    auto* search = searchField(
        schools ? u"Search name, state or representative"_s : u"Search name, email or subject"_s, 280);
    filters << search;
    _build(header, filterCard(filters), search);
    _syncChips();
    // The load comes last because it runs at once up to its first wait and its request depends on
    // kind_, status_, type_ and the search field. It starts here and not in the base constructor,
    // where this class's overrides cannot be reached yet.
    load();
}

QString ReviewListPage::_path() const {
    return u"/admin/"_s + kind_;
}

// Status and page are always sent; type and search text only when set. Waiting schools on page 2
// with "north" typed give status=pending, type=school, q=north and page=2.
Api::Query ReviewListPage::_query() const {
    Api::Query query{{u"status"_s, status_}};
    if (type_ && !type_->value().isEmpty())
        query.append({u"type"_s, type_->value()});
    if (const QString q = _searchText(); !q.isEmpty())
        query.append({u"q"_s, q});
    query.append({u"page"_s, QString::number(page_)});
    return query;
}

void ReviewListPage::_answered() {
    _syncChips();
}

// Runs once before the first answer, when counts is an empty record and each chip shows 0, and
// again after each answer. Statuses the answer does not mention also show 0.
void ReviewListPage::_syncChips() {
    const Record counts = result() ? asMap(asMap(result()->value("meta")).value("counts")) : Record();
    qint64 all = 0;
    // Sums the integer counts for the "all" chip and skips values of other kinds: pending 3,
    // approved 10 and rejected 2 make 15.
    for (const auto& [key, value] : counts.json().items())
        if (value.is_number_integer())
            all += value.get<qint64>();
    for (int n = 0; n < chips_.size(); ++n) {
        const StatusFilter& filter = _statusFilters().at(n);
        QString count;
        if (filter.status == u"all"_s)
            count = QString::number(all);
        else
            count =
                counts.contains(utf8(filter.status)) ? textOf(counts.json().at(utf8(filter.status))) : u"0"_s;
        chips_[n]->setText(filter.label + u"  "_s + count);
        // A checkable button flips itself when clicked, so a second click on the chosen chip would
        // leave it unchecked. Setting each chip from status_ puts that right and unchecks the
        // others.
        chips_[n]->setChecked(filter.status == status_);
    }
}

Row ReviewListPage::_row(const Record& item) const {
    Row row;
    row.title = item.s("name");
    QStringList parts;
    if (_institutions(kind_)) {
        parts << typeLabel(item.s("type")) << item.s("state") << u"by "_s + item.s("representative");
        // Student and teacher numbers are added only once a school is approved.
        if (item.s("status") == u"approved"_s)
            parts << QString::number(item.i("students")) + u" students · "_s +
                         QString::number(item.i("teachers")) + u" teachers"_s;
    } else {
        parts << item.s("email") << item.s("expertise");
    }
    // Empty parts go before joining, so a missing state does not leave two separators side by
    // side: "School", "" and "by the head" become "School · by the head".
    parts.removeAll(QString());
    row.subtitles = {parts.join(u" · "_s)};
    row.trailingText = when(item.sn("created_at"), false);
    const PillLook pill = statusPillLook(item.s("status"));
    row.pillLabel = pill.label;
    row.pillTone = pill.tone;
    row.trailingIcon = u"chevron_right"_s;
    row.key = item.i("id");
    return row;
}

void ReviewListPage::_open(const Record& item) {
    _openReview(item.i("id"));
}

// The list may be destroyed while the review page is open, so self is checked before load(). That
// load keeps the present page and filters, since nothing here changes them.
QCoro::Task<> ReviewListPage::_openReview(qint64 id) {
    QPointer<ReviewListPage> self = this;
    const bool back = co_await openReviewPage(this, session(), kind_, id);
    if (!self || !back)
        co_return;
    co_await load();
}

// Shared by this list and the overview page. It returns false straight away when `from` is not
// inside a page stack; otherwise it finishes when the push does and returns its result. The
// arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<bool> openReviewPage(QWidget* from, Session* session, QString kind, qint64 id) {
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return false;
    const QString title = _institutions(kind) ? u"School or organisation"_s : u"Independent educator"_s;
    const AppLink link = AppLink::toApplication(kind, id);
    const bool back = co_await stack->push(new ReviewPage(session, kind, id), title, link);
    co_return back;
}

// --- one application ---

namespace {

struct Decision {
    QString word;
    QString label;
    QString icon;
    QColor colour;
    bool reasonRequired;
};

// Maps the server's word for a decision to its button and dialog. An unknown word gives nullopt,
// which callers treat as "not offered". reasonRequired chooses the wording and height of the
// reason box in _decide().
std::optional<Decision> _decisionFor(const QString& word) {
    static const QList<Decision> table{
        {u"approve"_s, u"Approve"_s, u"check_circle"_s, QColor(0x12, 0x62, 0x45), false},
        {u"request_info"_s, u"Ask for more information"_s, u"help"_s, QColor(0xA1, 0x5C, 0x07), true},
        {u"reject"_s, u"Reject"_s, u"cancel"_s, QColor(0xB4, 0x23, 0x18), true},
        {u"suspend"_s, u"Suspend"_s, u"block"_s, QColor(0xB4, 0x23, 0x18), true},
        {u"reactivate"_s, u"Reactivate"_s, u"restart_alt"_s, QColor(0x1D, 0x47, 0xB0), false},
    };
    for (const Decision& d : table)
        if (d.word == word)
            return d;
    return std::nullopt;
}

// Reads the decisions the server allows for this application, in its order. A missing or wrongly
// shaped list gives no words, and entries that are not strings are skipped, so bad data cannot
// throw here.
QStringList _choices(const Record& a) {
    QStringList words;
    const JsonRef value = a.value("choices");
    if (!value->is_array())
        return words;
    for (const Json& item : *value)
        if (item.is_string())
            words << qs(item.get<std::string>());
    return words;
}

QLabel* _reviewText(const QString& text, const ExactFont& font, const QColor& colour) {
    auto* label = textLabel(text, font, colour, true);
    // By default a QLabel guesses whether its text is rich text. Applicants write much of what is
    // shown here, so it is fixed to plain text: a bio containing "<b>" appears exactly as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The loader is given two functions: one fetches the record, the other draws it. The fetch
// captures the API pointer and the finished path by value, so it does not reach back into the
// page.
ReviewPage::ReviewPage(Session* session, QString kind, qint64 id, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , kind_(_institutions(kind) ? u"institutions"_s : u"professionals"_s)
    , id_(id) {
    setObjectName(u"review-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    loader_ =
        new Loader([api = &session_->api(), path = u"/admin/"_s + kind_ + u"/"_s +
                                                   QString::number(id)] { return fetchRecord(api, path); },
                   [this](const Record& fetched) { return _build(decided_.value_or(fetched)); }, this);
    layout->addWidget(loader_);
}

QWidget* ReviewPage::_build(const Record& a) {
    // The record may be a temporary that ends with this build, so a copy is kept for _decide(),
    // which needs the name later.
    current_ = a;
    const bool schools = _institutions(kind_);
    const QString subtitle =
        (schools ? typeLabel(a.s("type")) : a.s("email")) + u" · applied "_s + when(a.sn("created_at"));
    auto* header = new DashHeader(a.s("name"), subtitle, {statusPill(a.s("status"))});
    header->setObjectName(u"review-header"_s);

    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(16);
    rightColumn->addWidget(_decision(a));
    rightColumn->addWidget(_documents(a));

    const QList<Record> history = a.list("history");
    // The two branches make different widget classes, so the cast gives the conditional expression
    // one common type.
    QWidget* historyBody = history.isEmpty()
                               ? static_cast<QWidget*>(new EmptyNote(u"No history yet."_s, u"inbox"_s))
                               : activityList(history);
    auto* historyPanel = new Panel(u"History"_s, {}, historyBody, nullptr, false);
    historyPanel->setObjectName(u"review-history"_s);

    auto* body = new DashBody({header, new Cols({_details(a), right}, {3, 2}), historyPanel});
    body->setObjectName(u"review-body"_s);
    return body;
}

// Collects label and value pairs for the kind of applicant and lays them out in two columns.
// Optional fields become empty strings, which the loop below leaves out.
QWidget* ReviewPage::_details(const Record& a) {
    QList<QPair<QString, QString>> facts;
    if (_institutions(kind_)) {
        QStringList address{a.s("address"), a.s("lga"), a.s("state")};
        // Drops missing parts so that the joined address has no stray commas.
        address.removeAll(QString());
        const QString position = a.s("position");
        facts = {{u"Type"_s, typeLabel(a.s("type"))},
                 {u"Category"_s, spacedWords(a.s("category"))},
                 {u"Address"_s, address.join(u", "_s)},
                 {u"Official email"_s, a.sn("contact_email").value_or(QString())},
                 {u"Official phone"_s, a.sn("contact_phone").value_or(QString())},
                 {u"Registration number"_s, a.sn("registration_number").value_or(QString())},
                 {u"Representative"_s, a.s("representative") + u" ("_s + position + u")"_s},
                 {u"Account"_s, a.s("created_by") + u" · "_s + a.s("created_by_email")}};
    } else {
        facts = {{u"Headline"_s, a.s("headline")},
                 {u"Subjects or skills"_s, a.s("expertise")},
                 {u"About"_s, a.s("bio")},
                 {u"Phone"_s, a.sn("phone").value_or(QString())},
                 {u"Joined ORLAVI"_s, when(a.sn("joined_at"))}};
    }
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(12);
    layout->setColumnMinimumWidth(0, 190);
    layout->setColumnStretch(1, 1);
    int row = 0;
    for (const auto& [label, value] : facts) {
        // A skipped fact does not advance `row`, so the grid has no gaps: with the second of three
        // facts empty, the others take rows 0 and 1.
        if (value.isEmpty())
            continue;
        auto* name = _reviewText(label, Brand::body(13.5), Brand::muted);
        // The label width equals the column's minimum width, so values line up from row to row and
        // long labels wrap.
        name->setFixedWidth(190);
        auto* text = _reviewText(value, Brand::body(14), Brand::text);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setObjectName(u"fact"_s);
        layout->addWidget(name, row, 0, Qt::AlignTop);
        layout->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    auto* panel = new Panel(u"Details"_s, {}, grid, nullptr, true);
    panel->setObjectName(u"review-details"_s);
    return panel;
}

// Shows the last decision, if there is one, and a button for each decision the server allows now.
// The page does not work out from the status which decisions fit; it relies on _choices().
QWidget* ReviewPage::_decision(const Record& a) {
    const auto decision = a.obj("decision");
    const QString subtitle =
        decision ? u"Last decided by "_s + decision->s("by") + u" "_s + relative(decision->sn("at")) + u"."_s
                 : u"No decision yet."_s;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(10);
    if (decision && !decision->s("reason").isEmpty()) {
        auto* reason = _reviewText(u"“"_s + decision->s("reason") + u"”"_s, Brand::body(14), Brand::text);
        reason->setObjectName(u"decision-reason"_s);
        reason->setContentsMargins(12, 10, 12, 10);
        reason->setStyleSheet(
            u"QLabel#decision-reason { background: %1; border-radius: 8px; color: %2; }"_s.arg(
                Brand::css(Brand::background), Brand::css(Brand::text)));
        column->addWidget(reason);
    }
    // Counts the buttons made, not the words received, so a list of only unknown words also ends
    // in the "No decisions apply" text instead of an empty panel.
    int shown = 0;
    for (const QString& word : _choices(a)) {
        const auto known = _decisionFor(word);
        if (!known) // a decision this version does not know stays with the website
            continue;
        QPushButton* button = colouredButton(known->label, known->icon, known->colour, word == u"approve"_s);
        button->setObjectName(u"decide-"_s + word);
        connect(button, &QPushButton::clicked, this, [this, word] { _decide(word); });
        column->addWidget(button);
        ++shown;
    }
    if (shown == 0) {
        auto* none = _reviewText(u"No decisions apply in this state."_s, Brand::body(14), Brand::muted);
        none->setObjectName(u"no-decisions"_s);
        column->addWidget(none);
    }
    auto* panel = new Panel(u"Decision"_s, subtitle, body, nullptr, true);
    panel->setObjectName(u"review-decision"_s);
    return panel;
}

QWidget* ReviewPage::_documents(const Record& a) {
    const QList<Record> documents = a.list("documents");
    QWidget* body = nullptr;
    if (documents.isEmpty()) {
        body = new EmptyNote(u"No documents uploaded."_s, u"inbox"_s);
    } else {
        QList<QWidget*> rows;
        for (const Record& document : documents) {
            Row row;
            row.icon = u"description"_s;
            row.title = document.s("name");
            row.subtitles = {spacedWords(document.s("type")) + u" · "_s + fileSize(document.i("size")) +
                             u" · "_s + when(document.sn("uploaded_at"), false)};
            row.trailingIcon = u"open_in_new"_s;
            auto* widget = new RowWidget(row);
            widget->setObjectName(u"document-row"_s);
            widget->setClickable(true);
            // The handler keeps its own copy of the document record, since the record passed to
            // this build may be gone by the time of the click.
            connect(widget, &RowWidget::clicked, this, [this, document] { _openDocument(document); });
            rows << widget;
        }
        body = panelRows(rows);
    }
    auto* panel = new Panel(u"Documents"_s, {}, body, nullptr, false);
    panel->setObjectName(u"review-documents"_s);
    return panel;
}

// Asks for a reason, posts the decision and redraws the page from the answer. `word` is taken by
// value: the button whose handler started this can be replaced while the coroutine is still
// waiting.
QCoro::Task<> ReviewPage::_decide(QString word) {
    const auto known = _decisionFor(word);
    if (!known)
        co_return;
    const QString name = current_.s("name");
    // A required reason gets a box of 3 to 6 lines and a note saying the applicant will read it;
    // an optional one gets 2 to 4 lines.
    ReasonAsk ask{.title = known->label + u": "_s + name,
                  .body = known->reasonRequired
                              ? u"Write the reason. The applicant will see it in their email and on ORLAVI."_s
                              : u"The applicant will be told by email and on ORLAVI."_s,
                  .label =
                      known->reasonRequired ? u"Reason (at least 10 characters)"_s : u"Note (optional)"_s,
                  .minLines = known->reasonRequired ? 3 : 2,
                  .maxLines = known->reasonRequired ? 6 : 4,
                  .action = known->label,
                  .colour = known->colour,
                  .width = 460};
    QPointer<ReviewPage> self = this;
    const std::optional<QString> reason = co_await askReason(this, std::move(ask));
    // No value means the question was given up, and nothing is sent. An optional note left empty
    // is still a value, so the decision goes ahead with an empty reason.
    if (!self || !reason)
        co_return;
    Api* api = &session_->api();
    const QString path = u"/admin/"_s + kind_ + u"/"_s + QString::number(id_) + u"/decide"_s;
    Json body{{"decision", utf8(word)}, {"reason", utf8(*reason)}};
    try {
        const JsonRef answer = co_await api->post(path, std::move(body));
        if (!self)
            co_return;
        const Record record = asMap(answer);
        toast(this, u"Decision saved. "_s + record.s("name") + u" has been told."_s);
        // Set before setBuild(), because the build function reads it: a redraw started by that
        // call already finds the new status, choices and history. The buttons on screen may go
        // with it, so nothing after this line uses them.
        decided_ = record;
        loader_->setBuild([this](const Record& fetched) { return _build(decided_.value_or(fetched)); });
    } catch (const ApiException& failure) {
        // On failure decided_ and the page stay as they were, so the same decision can be tried
        // again.
        if (self)
            toast(this, failure.message());
    }
}

// Returns the folder for downloaded documents, made when needed, or an empty string when there is
// no usable one. Callers must check for that, or they would build a path from the root.
QString ReviewPage::documentFolder() {
    const QString base = Platform::folders()->temp();
    if (base.isEmpty())
        return {};
#ifdef Q_OS_UNIX
    // Made here with owner-only rights; an existing entry counts only when it is
    // a real folder of ours that nobody else can read (never a planted link).
    const QString path = base + u"/orlavi-documents-"_s + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(path);
    // errno is read directly after the failed mkdir, before another call can change it. EEXIST is
    // not an error yet: the entry is examined below, like one just made.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    // lstat describes a link itself and not its target, so a link fails the directory test. The
    // mask 077 covers the group's and others' rights: 0700 & 077 is 0 and passes, while 0755 & 077
    // is 055 and is refused.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return path;
#else
    const QString path = base + u"/orlavi-documents"_s;
    // mkpath also succeeds when the folder is already there, so later documents use the same one.
    if (!QDir().mkpath(path))
        return {};
    return path;
#endif
}

// Downloads the whole document into memory, writes it to the folder and asks the platform to open
// it. After the download only local values are used, so the document still opens if the page has
// been closed meanwhile; self matters only for the error message.
QCoro::Task<> ReviewPage::_openDocument(Record document) {
    QPointer<ReviewPage> self = this;
    Api* api = &session_->api();
    QByteArray bytes;
    try {
        bytes = co_await api->download(document.s("url"));
    } catch (const ApiException& failure) {
        if (self)
            toast(this, failure.message());
        co_return;
    }
    const QString folder = documentFolder();
    if (folder.isEmpty())
        co_return;
    const QString path = folder + u"/"_s + cleanFileName(document.s("name"));
    // The folder is ours alone; an older copy is replaced by a new file, never written through.
    QFile::remove(path);
    QFile file(path);
    // NewOnly refuses a file that already exists, which is why the old copy is removed first. A
    // short write, such as 4096 of 10000 bytes on a full disk, counts as failure, and the partial
    // file is deleted so that it is never opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()) {
        file.close();
        QFile::remove(path);
        co_return;
    }
    // Closing writes out buffered data and must come before opening, so that the other program
    // reads the complete file.
    file.close();
    if (UrlOpener* opener = Platform::urlOpener())
        co_await opener->open(QUrl::fromLocalFile(path));
}
