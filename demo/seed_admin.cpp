// The console's demo data: documents sent with applications, and decisions the
// platform's staff already took (with their reasons and activity entries).

#include "records.h"
#include "seed.h"
#include "service_clock.h"

namespace demo {

namespace {

// A small but real PDF, so that opening a document shows something.
std::string pdfSaying(const std::string& text) {
    // The text goes between the parentheses of a PDF string as it stands, with no escaping, so
    // callers must pass plain words without parentheses or backslashes.
    const std::string stream = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
    // The length of object 4 is taken from the finished stream, so it stays right for a text of
    // whatever length. The line break before "endstream" is not part of that count.
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 5 0 R >> >> >> endobj\n"
           "4 0 obj << /Length " +
           std::to_string(stream.size()) + " >> stream\n" + stream +
           "\nendstream endobj\n"
           "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
           "trailer << /Root 1 0 R >>\n%%EOF\n";
}

} // namespace

// The accounts, institutions and professional profiles must be there already, since their ids,
// statuses and submission times are read here. It has to run before seedActivity, which turns the
// rows of the decisions table into log entries.
void seedConsole(Database& db, TimePoint now) {
    using namespace std::chrono;
    Transaction transaction(db);
    auto at = [&](seconds offset) { return isoTime(now + offset); };
    const int64_t tunde = db.scalar("SELECT id FROM users WHERE email = 'tunde@orlavi.test'");
    auto institution = [&](const char* slug) {
        return db.scalar("SELECT id FROM institutions WHERE slug = ?", slug);
    };
    // Whoever applied for the school is also the one who uploads its documents.
    auto ownerOf = [&](int64_t id) {
        return db.scalar("SELECT applied_by FROM institutions WHERE id = ?", id);
    };
    // Files one document under a user, and under an institution too when it supports a school's
    // application. The size column is counted from the same bytes that are stored, so the two
    // agree. The age is given as a positive length and turned negative for at().
    auto document = [&](int64_t userId, std::optional<int64_t> institutionId, const char* type,
                        const std::string& name, const std::string& text, seconds ago) {
        const std::string bytes = pdfSaying(text);
        db.run(
            "INSERT INTO documents (user_id, institution_id, doc_type, file_name, size, bytes, uploaded_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            userId, institutionId, type, name, int64_t(bytes.size()), Blob{bytes}, at(-ago));
    };

    const int64_t sunrise = institution("sunrise-montessori");
    db.run("UPDATE institutions SET registration_number = 'RC 1849302' WHERE id = ?", sunrise);
    document(ownerOf(sunrise), sunrise, "cac_certificate", "CAC certificate.pdf",
             "Sunrise Montessori - CAC certificate", days(2));
    document(ownerOf(sunrise), sunrise, "operating_licence", "Ministry licence 2025: Lagos.pdf",
             "Sunrise Montessori - Ministry of Education licence", days(2));

    // Only the CAC certificate is sent here. It dates from nine days ago, before the request for
    // the missing operating licence, which is recorded below as six days old.
    const int64_t palmgrove = institution("palmgrove-academy");
    document(ownerOf(palmgrove), palmgrove, "cac_certificate", "Palmgrove CAC.pdf", "Palmgrove Academy - CAC",
             days(9));
    // Decisions already taken, all by the super admin (the support admin may not
    // decide): the running schools approved, the other applications asked for
    // more information or refused, and the approved educators.
    auto decision = [&](const char* subject, int64_t id, const char* word, const std::string& reason,
                        TimePoint at) {
        // The parameter named at is a moment and hides the outer lambda of the same name, which
        // takes an offset from now. Approvals pass an empty reason.
        db.run("INSERT INTO decisions (subject_type, subject_id, decision, reason, by_id, created_at) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               subject, id, word, reason, tunde, isoTime(at));
    };
    // A day or two after it came in, and never after now.
    auto decidedAt = [&](const std::string& submitted, days after) {
        // Takes the earlier of the full delay and the midpoint between submission and now. With a
        // delay of two days, an application from ten days ago is decided eight days ago, while one
        // from yesterday is decided twelve hours ago.
        const TimePoint from = parseIsoTime(submitted).value_or(now);
        return std::min(from + after, from + (now - from) / 2);
    };
    Statement decided = db.prepare("SELECT id, status, submitted_at, slug FROM institutions WHERE type <> "
                                   "'educator' AND status <> 'pending' "
                                   "ORDER BY id");
    // The rows are copied out and the statement is reset before decisions are inserted, so no read
    // is still open during the writes.
    std::vector<std::tuple<int64_t, std::string, std::string, std::string>> institutions;
    while (decided.step())
        institutions.emplace_back(decided.integer(0), decided.text(1), decided.text(2), decided.text(3));
    decided.reset();
    for (const auto& [id, status, submitted, slug] : institutions) {
        // The order of the tests matters: the slug is checked before "info_requested", so that
        // Palmgrove gets its own reason and date instead of the general ones. A status that
        // matches no branch gets no decision.
        if (status == "approved")
            decision("institution", id, "approve", "", decidedAt(submitted, days(2)));
        else if (status == "rejected")
            decision("institution", id, "reject",
                     "We could not confirm the registration number with the Corporate Affairs Commission.",
                     decidedAt(submitted, days(1)));
        else if (slug == "palmgrove-academy")
            decision("institution", id, "request_info",
                     "Please upload the Ministry of Education operating licence for the new campus.",
                     now - days(6));
        else if (status == "info_requested")
            decision("institution", id, "request_info",
                     "Please upload a clearer copy of the registration certificate.",
                     decidedAt(submitted, days(1)));
    }
    Statement approvedEducators = db.prepare(
        "SELECT user_id, submitted_at FROM professional_profiles WHERE status = 'approved' ORDER BY user_id");
    std::vector<std::pair<int64_t, std::string>> approved;
    while (approvedEducators.step())
        approved.emplace_back(approvedEducators.integer(0), approvedEducators.text(1));
    approvedEducators.reset();
    // For an educator the subject id is the user's id, which is what the activity log and the
    // alerts join on.
    for (const auto& [id, submitted] : approved)
        decision("professional", id, "approve", "", decidedAt(submitted, days(2)));

    // The first educators waiting for review sent a certificate or a CV.
    Statement pending = db.prepare("SELECT user_id, COALESCE(doc_type, 'cv') FROM professional_profiles "
                                   "WHERE status = 'pending' ORDER BY "
                                   "submitted_at LIMIT 5");
    // At most five, those waiting longest first. A profile that names no document type counts as
    // having sent a CV.
    std::vector<std::pair<int64_t, std::string>> educators;
    while (pending.step())
        educators.emplace_back(pending.integer(0), pending.text(1));
    pending.reset();
    // These papers belong to a person and not to a school, so the institution stays empty.
    for (const auto& [id, type] : educators)
        document(id, std::nullopt, type.c_str(),
                 type == "cv" ? "Curriculum vitae.pdf" : "Teaching certificate.pdf", "Supporting document",
                 days(2));
    transaction.commit();
}

} // namespace demo
