// The account's alerts, newest first, a page at a time with a `before` cursor,
// and marking them read.

#include "alerts.h"
#include "service.h"

#include <algorithm>

namespace demo {

namespace {

// listAlerts asks the database for one more than this to find out whether another page follows.
constexpr int kAlertsPageSize = 30;

int64_t unreadOf(Service& service, int64_t userId) {
    return service.db.scalar("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND read_at IS NULL",
                             userId);
}

// `before` is the id of the last alert the client has: the page holds the ones
// after it in the list's order (newest first, by time and then id).
Reply listAlerts(Service& service, Call& call) {
    const int64_t me = call.me().userId;
    std::optional<int64_t> before;
    if (call.has("before")) {
        const std::string text = call.text("before");
        // Digits only, so signs are refused, and at most 18 of them: the largest 64-bit number has
        // 19, so stoll cannot overflow.
        if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), ::isdigit))
            throw ApiError(422, "invalid", "The paging cursor could not be read.",
                           {{"before", "Give the id of the last alert shown."}});
        before = std::stoll(text);
    }
    Json list = Json::array();
    bool more = false;
    {
        // Time and id are compared as a pair, matching the sort order. If alerts 7 and 5 share a
        // time and 7 was the last one shown, the next page starts with 5; comparing times alone
        // would lose it. A cursor that is not one of the caller's alerts makes the comparison null
        // and gives an empty page.
        Statement st = service.db.prepare(R"(
            SELECT n.id, n.title, n.body, n.read_at IS NOT NULL, n.created_at, n.link, n.link_whole
            FROM notifications n
            WHERE n.user_id = ?1
              AND (?2 IS NULL OR (n.created_at, n.id) < (SELECT c.created_at, c.id FROM notifications c
                                                         WHERE c.id = ?2 AND c.user_id = ?1))
            ORDER BY n.created_at DESC, n.id DESC LIMIT ?3)");
        st.bind(me, before, kAlertsPageSize + 1);
        while (st.step()) {
            // The 31st row is never sent; it only proves that there is more.
            if (int(list.size()) == kAlertsPageSize) {
                more = true;
                break;
            }
            Json item = {{"id", st.integer(0)},
                         {"title", st.text(1)},
                         {"body", st.text(2)},
                         {"read", st.integer(3) != 0},
                         {"created_at", st.text(4)}};
            item["link"] = linkOf(service, call, st.optText(5), st.integer(6) != 0);
            list.push_back(std::move(item));
        }
    }
    Reply reply(std::move(list));
    // The last alert sent becomes the next cursor. back() is read only when `more` is set, and
    // then the list is full, so it is never called on an empty one.
    reply.meta = {{"next_before", more ? Json(reply.data.back()["id"]) : Json(nullptr)},
                  {"unread", unreadOf(service, me)}};
    return reply;
}

// {"ids": [..]} marks those of the caller's alerts; an empty body marks them all.
Reply markRead(Service& service, Call& call) {
    const int64_t me = call.me().userId;
    const std::string now = service.nowText();
    if (call.body.contains("ids")) {
        const Body& ids = call.body["ids"];
        // The whole list is checked before the first update, so one bad entry refuses the request
        // with nothing marked.
        if (!ids.is_array() || ids.size() > 1000 ||
            !std::all_of(ids.begin(), ids.end(), [](const Body& id) { return id.is_number_integer(); }))
            throw ApiError(422, "invalid", "Give the alerts to mark as a list of numbers.",
                           {{"ids", "Give the alerts to mark as a list of numbers."}});
        // The listed alerts are marked together or not at all. Ids of other accounts match no row
        // and are passed over; alerts already read keep their first reading time.
        Transaction transaction(service.db);
        for (const Body& id : ids)
            service.db.run(
                "UPDATE notifications SET read_at = ? WHERE id = ? AND user_id = ? AND read_at IS NULL", now,
                id.get<int64_t>(), me);
        transaction.commit();
    } else {
        service.db.run("UPDATE notifications SET read_at = ? WHERE user_id = ? AND read_at IS NULL", now, me);
    }
    // Counted after the update, so the client can show the new number without asking again.
    return Json{{"unread", unreadOf(service, me)}};
}

} // namespace

// Neither route names an account: the handlers take it from the signed-in caller.
void addNotificationRoutes(Service& service) {
    service.get("/notifications", Access::SignedIn, withService(service, listAlerts));
    service.post("/notifications/read", Access::SignedIn, withService(service, markRead));
}

} // namespace demo
