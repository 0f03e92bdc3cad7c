#include "family/child_profiles.h"

#include "api/api_exception.h"
#include "records/family.h"
#include "session/session.h"
#include "ui/ui.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChildProfiles::ChildProfiles(Session* session, QWidget* parent)
    : QWidget(parent)
    , session_(session) {
    setObjectName(u"profiles"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* loader = new Loader([session] { return fetchChildProfiles(&session->api()); },
                              [this](const QList<ChildProfile>& profiles) { return _build(profiles); }, this);
    layout->addWidget(loader);
    // An empty list takes no room at all; the spinner and a failure do show.
    connect(loader, &Loader::stateChanged, this,
            [this](Loader::State state) { setVisible(state != Loader::State::ready || !empty_); });
}

QWidget* ChildProfiles::_build(const QList<ChildProfile>& profiles) {
    empty_ = profiles.isEmpty();
    if (empty_) {
        auto* none = new QWidget;
        none->setObjectName(u"no-profiles"_s);
        return none;
    }
    QList<QWidget*> rows;
    for (const ChildProfile& profile : profiles) {
        Row row;
        row.icon = u"child_care"_s;
        row.title = profile.name;
        row.subtitles = {profile.level};
        auto* open = new QPushButton(u"Open profile"_s);
        open->setObjectName(u"open-profile"_s);
        open->setCursor(Qt::PointingHandCursor);
        connect(open, &QPushButton::clicked, this,
                [this, profile] { openChildProfile(this, session_, profile); });
        auto* widget = new RowWidget(row, open);
        widget->setObjectName(u"profile-row"_s);
        rows.append(widget);
    }
    return new Section(u"Children's profiles on this PC"_s, rows);
}

namespace {
// The PIN is checked while the dialog waits: a wrong one is typed again there.
QCoro::Task<QString> _openWithPin(QPointer<Session> owner, QPointer<QWidget> page, qint64 id, QString pin) {
    if (!owner || !page || pin.isEmpty())
        co_return QString(); // nothing to send: the dialog closes, as "Cancel" would
    try {
        co_await owner->openChild(id, pin);
    } catch (const ApiException& error) {
        co_return error.message();
    }
    co_return QString();
}
} // namespace

QCoro::Task<> openChildProfile(QWidget* context, Session* session, ChildProfile child) {
    QPointer<Session> owner = session;
    QPointer<QWidget> page = context;
    const QString name = child.name;
    const qint64 id = child.id;
    // A named value, not a temporary in the co_await expression: g++ 12 destroys
    // such temporaries twice.
    const SecretText ask{
        .title = u"Open "_s + name + u"'s profile"_s,
        .body = u"Enter "_s + name + u"'s profile PIN. A parent's password is needed to come back."_s,
        .label = u"PIN"_s,
        .digits = true,
        .submit = [owner, page, id](QString pin) { return _openWithPin(owner, page, id, pin); },
        .busyText = u"Opening..."_s};
    // The page may go while the dialog is open (the window closed): nothing is sent then.
    co_await askSecret(context, ask);
}
