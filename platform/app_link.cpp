/*
 * Converts between AppLink values and their text addresses. parse() narrows the text step by step:
 * length, prefix and characters first, then the split into query and path segments, then the rules
 * of the kind named by the first segment. It returns a link only if every step passes. toString()
 * writes the same layout back, and the to...() functions build links from values the caller
 * already has. Those two directions do no checking, so slugs, keys and ids passed to them must
 * already be in the form parse() takes.
 */
#include "platform/app_link.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString prefix = u"orlavi://open/"_s;
const QString schoolQuery = u"school="_s;
constexpr int maxSlugLength = 100;

struct KindName {
    AppLink::Kind kind;
    QString name;
};

// The one table behind both directions, _kind() for reading and _kindName() for writing. A new
// kind needs an entry here as well as a case in the switches of parse() and toString().
const QList<KindName>& _kinds() {
    static const QList<KindName> kinds{
        {AppLink::Kind::page, u"page"_s},       {AppLink::Kind::assignment, u"assignment"_s},
        {AppLink::Kind::exam, u"exam"_s},       {AppLink::Kind::child, u"child"_s},
        {AppLink::Kind::invoice, u"invoice"_s}, {AppLink::Kind::application, u"application"_s},
        {AppLink::Kind::account, u"account"_s},
    };
    return kinds;
}

std::optional<AppLink::Kind> _kind(const QString& name) {
    for (const KindName& k : _kinds())
        if (k.name == name)
            return k.kind;
    return std::nullopt;
}

QString _kindName(AppLink::Kind kind) {
    for (const KindName& k : _kinds())
        if (k.kind == kind)
            return k.name;
    return {};
}

bool _isQueue(const QString& text) {
    return text == u"institutions"_s || text == u"professionals"_s;
}

// Only what the form can hold: no percent-encoding, white space, control or
// non-ASCII characters, fragments or other separators.
bool _plainCharacters(const QString& address) {
    // Capital letters fail too, so an address has a single spelling. The colon is needed by the
    // prefix and by "school:" keys, the dot by keys such as "admin.users".
    for (QChar c : address) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '/' ||
                        u == ':' || u == '?' || u == '=' || u == '.';
        if (!ok)
            return false;
    }
    return true;
}

// A positive integer in its plain decimal form (no sign, no leading zero) that
// fits in 64 bits.
std::optional<qint64> _id(const QString& text) {
    // The largest 64-bit value has 19 digits, so longer text is refused before conversion. "42"
    // passes; "0", "007" and "+5" fail on their first character.
    if (text.isEmpty() || text.size() > 19 || text.front() < u'1' || text.front() > u'9')
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // 19 digits can still be too large: 9999999999999999999 gets past the checks above, and
    // toLongLong() reports the overflow through `ok`.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

bool AppLink::isSlug(const QString& text) {
    // A hyphen may stand inside or at the end, but not at the start.
    if (text.isEmpty() || text.size() > maxSlugLength || text.front() == u'-')
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'))
            return false;
    }
    return true;
}

// parse() accepts a school query only for these keys, so a key added here must also be in
// isPageKey() to be usable in an address.
bool AppLink::pageNeedsSchool(const QString& key) {
    static const QStringList keys{u"assignments"_s, u"exams"_s, u"live"_s, u"calendar"_s};
    return keys.contains(key);
}

bool AppLink::isPageKey(const QString& key) {
    static const QStringList keys{
        u"home"_s,
        u"assignments"_s,
        u"exams"_s,
        u"live"_s,
        u"calendar"_s,
        u"children"_s,
        u"account"_s,
        u"notifications"_s,
        u"teaching"_s,
        u"admin.institutions"_s,
        u"admin.professionals"_s,
        u"admin.users"_s,
        u"admin.audit"_s,
    };
    // The school's slug is part of the key: "school:north-hill" is judged by "north-hill", the
    // text after the 7 characters of "school:".
    if (key.startsWith(u"school:"_s))
        return isSlug(key.mid(7));
    return keys.contains(key);
}

std::optional<AppLink> AppLink::parse(const QString& address) {
    if (address.size() > maxLength || !address.startsWith(prefix) || !_plainCharacters(address))
        return std::nullopt;
    const QString rest = address.mid(prefix.size());
    // At most one question mark: "page/live?school=a" gives two halves, and a second "?" gives
    // three and is refused.
    const QStringList halves = rest.split(u'?');
    if (halves.size() > 2)
        return std::nullopt;
    const QStringList parts = halves.front().split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty()) // "//", a trailing "/" or nothing at all
            return std::nullopt;
    const std::optional<Kind> kind = _kind(parts.front());
    if (!kind)
        return std::nullopt;

    AppLink link;
    link.kind = *kind;
    const qsizetype count = parts.size();
    switch (*kind) {
    case Kind::page:
        if (count != 2 || !isPageKey(parts[1]))
            return std::nullopt;
        link.page = parts[1];
        // The school is optional even for pages that work on one. If a query is there, it must be
        // exactly "school=" and a valid slug, so "page/home?school=a" and "page/live?school=" are
        // both refused.
        if (halves.size() == 2) {
            const QString& query = halves[1];
            if (!pageNeedsSchool(link.page) || !query.startsWith(schoolQuery))
                return std::nullopt;
            link.school = query.mid(schoolQuery.size());
            if (!isSlug(link.school))
                return std::nullopt;
        }
        return link;
    case Kind::assignment:
    case Kind::exam:
        // The count is tested first, which makes reading parts[1] valid; the same order holds in
        // the other cases.
        if (count != 3 || !isSlug(parts[1]))
            return std::nullopt;
        link.school = parts[1];
        break;
    case Kind::application:
        if (count != 3 || !_isQueue(parts[1]))
            return std::nullopt;
        link.queue = parts[1];
        break;
    case Kind::invoice: {
        if (count != 3)
            return std::nullopt;
        // An invoice address carries two numbers: "invoice/7/31" is invoice 31 of child 7.
        const std::optional<qint64> child = _id(parts[1]);
        if (!child)
            return std::nullopt;
        link.child = *child;
        break;
    }
    case Kind::child:
    case Kind::account:
        if (count != 2)
            return std::nullopt;
        break;
    }
    // Only page links take a query.
    if (halves.size() != 1)
        return std::nullopt;
    // Each case that reaches this point has fixed the number of parts, so the last one is the id.
    const std::optional<qint64> id = _id(parts.back());
    if (!id)
        return std::nullopt;
    link.id = *id;
    return link;
}

// Page links return early because they end in a key and perhaps a query; the other kinds add their
// middle segment, if they have one, and then the id.
QString AppLink::toString() const {
    QString path = prefix + _kindName(kind) + u'/';
    switch (kind) {
    case Kind::page:
        path += page;
        if (!school.isEmpty())
            path += u'?' + schoolQuery + school;
        return path;
    case Kind::assignment:
    case Kind::exam:
        path += school + u'/';
        break;
    case Kind::application:
        path += queue + u'/';
        break;
    case Kind::invoice:
        path += QString::number(child) + u'/';
        break;
    case Kind::child:
    case Kind::account:
        break;
    }
    return path + QString::number(id);
}

namespace {

// Sets what the kinds have in common; fields a kind does not use keep their defaults, so links
// built here compare equal to parsed ones.
AppLink _link(AppLink::Kind kind, qint64 id = 0) {
    AppLink link;
    link.kind = kind;
    link.id = id;
    return link;
}

} // namespace

AppLink AppLink::toPage(QString key, QString school) {
    AppLink link = _link(Kind::page);
    link.page = std::move(key);
    link.school = std::move(school);
    return link;
}

AppLink AppLink::toAssignment(QString school, qint64 id) {
    AppLink link = _link(Kind::assignment, id);
    link.school = std::move(school);
    return link;
}

AppLink AppLink::toExam(QString school, qint64 id) {
    AppLink link = _link(Kind::exam, id);
    link.school = std::move(school);
    return link;
}

AppLink AppLink::toChild(qint64 id) {
    return _link(Kind::child, id);
}

AppLink AppLink::toInvoice(qint64 child, qint64 id) {
    AppLink link = _link(Kind::invoice, id);
    link.child = child;
    return link;
}

AppLink AppLink::toApplication(QString queue, qint64 id) {
    AppLink link = _link(Kind::application, id);
    link.queue = std::move(queue);
    return link;
}

AppLink AppLink::toAccount(qint64 id) {
    return _link(Kind::account, id);
}
