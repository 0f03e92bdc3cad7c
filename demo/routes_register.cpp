// Creating an account: the options the form offers, and the registration itself,
// sent as JSON or, with a supporting document, as a multipart form.

#include "activity_words.h"
#include "records.h"
#include "secrets.h"
#include "service.h"
#include "sign_ins.h"
#include "text.h"

#include <algorithm>

namespace demo {

namespace {

// Built once, on the first call, and then kept unchanged for the life of the program, so
// references and pointers into it stay valid. The same object is sent to the form and used to
// check what comes back, so a value added here is both offered and accepted. A new kind also needs
// its own branch in both chains of registerAccount, because the last else there registers an
// institution.
const Json& registrationOptions() {
    static const Json options = [] {
        Json o;
        o["open"] = true;
        o["kinds"] = Json::array({
            {{"kind", "learner"},
             {"title", "Learner"},
             {"summary", "For someone who learns at a school or on their own."}},
            {{"kind", "guardian"},
             {"title", "Parent or guardian"},
             {"summary", "Follow your child's classes, work, marks and school fees."}},
            {{"kind", "professional"},
             {"title", "Independent educator"},
             {"summary", "Teach your own classes and share materials on ORLAVI."}},
            {{"kind", "school"},
             {"title", "School"},
             {"summary", "Run your school: classes, teachers, learners and fees."}},
            {{"kind", "organisation"},
             {"title", "Other organisation"},
             {"summary", "A training centre, charity or company that teaches."}},
        });
        o["learner_levels"] = Json::array({
            {{"id", "primary"}, {"name", "Primary school"}},
            {{"id", "junior_secondary"}, {"name", "Junior secondary"}},
            {{"id", "senior_secondary"}, {"name", "Senior secondary"}},
            {{"id", "exam_prep"}, {"name", "Exam preparation (WAEC, NECO, JAMB)"}},
            {{"id", "university"}, {"name", "University or college"}},
            {{"id", "adult"}, {"name", "Adult learning"}},
        });
        // The classes listed under a stage are the accepted values of child_class for that stage.
        // Home schooling has an empty list, so it accepts no class name and the field must be left
        // out or blank.
        o["child_levels"] = Json::array({
            {{"id", "nursery"}, {"name", "Nursery"}, {"classes", {"Nursery 1", "Nursery 2", "Reception"}}},
            {{"id", "primary"},
             {"name", "Primary"},
             {"classes", {"Primary 1", "Primary 2", "Primary 3", "Primary 4", "Primary 5", "Primary 6"}}},
            {{"id", "junior_secondary"},
             {"name", "Junior secondary"},
             {"classes", {"JSS 1", "JSS 2", "JSS 3"}}},
            {{"id", "senior_secondary"}, {"name", "Senior secondary"}, {"classes", {"SS 1", "SS 2", "SS 3"}}},
            {{"id", "home_school"}, {"name", "Home schooling"}, {"classes", Json::array()}},
        });
        // A braced list made up of pairs that start with a string becomes a JSON object, so the
        // codes here are keys and inMap can look them up directly. The labels are for display; for
        // relationships the label is also what gets stored.
        o["relationships"] = {{"mother", "Mother"},
                              {"father", "Father"},
                              {"guardian", "Legal guardian"},
                              {"grandparent", "Grandparent"},
                              {"relative", "Other relative"}};
        o["doc_types"] = {{"teaching_certificate", "Teaching certificate"},
                          {"government_id", "Government ID"},
                          {"cv", "CV"}};
        o["school_categories"] = {{"nursery_primary", "Nursery and primary"},
                                  {"secondary", "Secondary"},
                                  {"combined", "Nursery to secondary"},
                                  {"tutorial", "Tutorial centre"},
                                  {"vocational", "Vocational or technical"}};
        o["org_categories"] = {{"training_centre", "Training centre"},
                               {"charity", "Charity or NGO"},
                               {"company", "Company"},
                               {"faith", "Faith organisation"},
                               {"other", "Other"}};
        // Plain strings make a JSON array, not an object, so a state is checked with inList and
        // must match the spelling here exactly.
        o["states"] = {"Abia",     "Adamawa", "Akwa Ibom", "Anambra",     "Bauchi",
                       "Bayelsa",  "Benue",   "Borno",     "Cross River", "Delta",
                       "Ebonyi",   "Edo",     "Ekiti",     "Enugu",       "Federal Capital Territory",
                       "Gombe",    "Imo",     "Jigawa",    "Kaduna",      "Kano",
                       "Katsina",  "Kebbi",   "Kogi",      "Kwara",       "Lagos",
                       "Nasarawa", "Niger",   "Ogun",      "Ondo",        "Osun",
                       "Oyo",      "Plateau", "Rivers",    "Sokoto",      "Taraba",
                       "Yobe",     "Zamfara"};
        return o;
    }();
    return options;
}

// Returns a pointer into the static options, or null when no entry has that id, which includes an
// empty id. The list must be an existing key, since operator[] on a const JSON object cannot add a
// missing one.
const Json* levelById(const char* list, const std::string& id) {
    for (const Json& level : registrationOptions()[list])
        if (level["id"] == id)
            return &level;
    return nullptr;
}

// Matches the code, not the label: "mother" is found in relationships, "Mother" is not. An empty
// code is refused before the lookup, so a field left blank counts as no choice.
bool inMap(const char* map, const std::string& code) {
    return !code.empty() && registrationOptions()[map].contains(code);
}

// Compares whole JSON strings, so case matters: "lagos" does not match "Lagos". An empty list
// gives false for every value.
bool inList(const Json& list, const std::string& value) {
    return std::find(list.begin(), list.end(), Json(value)) != list.end();
}

bool validEmail(const std::string& email) {
    const size_t at = email.find('@');
    if (email.size() > 254 || at == std::string::npos || at == 0 ||
        email.find('@', at + 1) != std::string::npos)
        return false;
    if (email.find_first_of(" \t\r\n,;<>()[]\\\"") != std::string::npos)
        return false;
    const std::string domain = email.substr(at + 1);
    const size_t dot = domain.find('.');
    // The test for a dot comes first, so back() is never called on an empty domain.
    return dot != std::string::npos && dot > 0 && domain.back() != '.';
}

// Accepts up to 24 characters of digits, spaces, plus signs, hyphens and round brackets, with at
// least 7 digits. "+234 803 123 4567" has 17 characters and 13 digits. An empty text fails on the
// digit count, so a caller with an optional number must test for empty first.
bool validPhone(const std::string& phone) {
    if (phone.size() > 24 || phone.find_first_not_of("+0123456789 -()") != std::string::npos)
        return false;
    return std::count_if(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; }) >= 7;
}

// At least 10 characters, with letters and at least one number.
bool passwordFollowsRule(const std::string& password) {
    size_t characters = 0;
    bool letter = false, digit = false;
    // Reading the bytes as unsigned keeps std::isalpha and std::isdigit defined for values from
    // 0x80 up, which would be negative where char is signed.
    for (unsigned char c : password) {
        if ((c & 0xC0) != 0x80)
            ++characters; // count characters, not the bytes of UTF-8
        // Bytes from 0x80 up belong to characters outside ASCII, and they all count as letters, so
        // a password in another script meets the letter rule. "é" is the bytes C3 A9: one
        // character in the count above, and a letter here.
        if (std::isalpha(c) || c >= 0x80)
            letter = true;
        if (std::isdigit(c))
            digit = true;
    }
    return characters >= 10 && letter && digit;
}

// Turns a name into lower-case ASCII words joined by single hyphens: "St. Mary's College" becomes
// "st-mary-s-college". The slug column is unique, so a number is added when the result is taken.
// Call it inside the transaction that inserts the institution, so that the free slug found here is
// the one used.
std::string slugFor(Service& service, const std::string& name) {
    std::string base;
    for (unsigned char c : name) {
        if (std::isalnum(c))
            base += char(std::tolower(c));
        else if (!base.empty() && base.back() != '-')
            base += '-';
        // Each pass adds at most one character, so the base stops at exactly 40. The number added
        // further down comes on top of that.
        if (base.size() >= 40)
            break;
    }
    // A hyphen can be left at the end by closing punctuation or by the cut at 40.
    while (!base.empty() && base.back() == '-')
        base.pop_back();
    // Reached when the name has no ASCII letter or digit at all. Organisations get this word too.
    if (base.empty())
        base = "school";
    std::string slug = base;
    // Counting starts at 2: with "school" and "school-2" taken, the result is "school-3".
    for (int n = 2; service.db.scalar("SELECT COUNT(*) FROM institutions WHERE slug = ?", slug) > 0; ++n)
        slug = base + "-" + std::to_string(n);
    return slug;
}

// The name a document is kept under: its last path part, without control characters.
std::string cleanFileName(const std::string& name) {
    // Both kinds of slash end a path part, whichever system the file came from, so "docs/cv.pdf"
    // gives "cv.pdf". A name that ends in a slash leaves nothing and becomes "document" below.
    std::string base =
        name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    std::string clean;
    // Only ASCII control bytes are replaced; bytes from 0x80 up pass through, so names in UTF-8
    // stay readable.
    for (unsigned char c : base)
        clean += (c < 0x20 || c == 0x7f) ? '_' : char(c);
    clean = lastCharacters(clean, 120);
    if (clean.empty() || clean == "." || clean == "..")
        clean = "document";
    return clean;
}

// Takes what follows the last dot, in lower case and without the dot: "CV.PDF" gives "pdf". A name
// without a dot gives an empty text, which is in no list of accepted types.
std::string extensionOf(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// 10 times 1,048,576, which is 10,485,760 bytes. A file of exactly this size is still accepted.
constexpr size_t kMaxDocument = size_t(10) << 20;

// The fields that every kind of account shares. Those of a single kind are read from the call
// where they are checked and again where they are stored.
struct Form {
    std::string kind, name, email, phone, password;
};

// Collects errors instead of stopping at the first, so one reply can cover the whole form. Each
// chain adds at most one message for its field, and its order matters: empty, then malformed, then
// the database lookup.
void checkCommon(Service& service, const Call& call, Form& form, FieldErrors& errors) {
    if (form.name.empty())
        errors.add("name", "Enter your full name.");
    else if (characters(form.name) > 120)
        errors.add("name", "Keep the name under 120 characters.");

    if (form.email.empty())
        errors.add("email", "Enter your email address.");
    else if (!validEmail(form.email))
        errors.add("email", "Enter a valid email address, such as name@example.com.");
    else if (service.db.scalar("SELECT COUNT(*) FROM users WHERE email = ?", form.email) > 0)
        errors.add("email", "An account with this email address already exists. Sign in instead.");

    if (!form.phone.empty() && !validPhone(form.phone))
        errors.add("phone", "Enter a valid phone number, such as +234 803 123 4567.");

    if (form.password.empty())
        errors.add("password", "Choose a password.");
    else if (!passwordFollowsRule(form.password))
        errors.add("password", "Use at least 10 characters, with letters and at least one number.");
    // The confirmation is judged only when a password was given, so an empty password brings one
    // message and not two. Neither text is trimmed before they are compared.
    const std::string confirmation = call.text("password_confirmation");
    if (!form.password.empty() && confirmation.empty())
        errors.add("password_confirmation", "Type the password again.");
    else if (!form.password.empty() && confirmation != form.password)
        errors.add("password_confirmation", "The two passwords do not match.");

    if (!call.ticked("adult"))
        errors.add("adult", "You must be 18 or older to create an account.");
    if (!call.ticked("terms"))
        errors.add("terms", "Please accept the terms and the privacy notice.");
}

// A text of nothing but white space counts as missing. The trimmed value is not kept, so the code
// that stores the field has to trim it again.
void require(const Call& call, FieldErrors& errors, const std::string& field, const std::string& message) {
    if (trimmed(call.text(field)).empty())
        errors.add(field, message);
}

// The flag chooses the wording and the list of categories, and makes the local government area
// compulsory for schools alone. A school's registration number is optional and brings no error
// when missing.
void checkOrganisation(const Call& call, FieldErrors& errors, bool school) {
    const std::string what = school ? "school" : "organisation";
    require(call, errors, "org_name", "Enter the " + what + "'s name.");
    if (!inMap(school ? "school_categories" : "org_categories", call.text("category")))
        errors.add("category", "Choose the type of " + what + ".");
    if (!inList(registrationOptions()["states"], call.text("state")))
        errors.add("state", "Choose the state.");
    if (school)
        require(call, errors, "lga", "Enter the local government area.");
    require(call, errors, "address", "Enter the address.");
    const std::string orgEmail = trimmed(call.text("org_email"));
    if (orgEmail.empty())
        errors.add("org_email", "Enter the " + what + "'s official email address.");
    else if (!validEmail(orgEmail))
        errors.add("org_email", "Enter a valid email address, such as office@example.com.");
    const std::string orgPhone = trimmed(call.text("org_phone"));
    if (orgPhone.empty())
        errors.add("org_phone", "Enter the " + what + "'s official phone number.");
    else if (!validPhone(orgPhone))
        errors.add("org_phone", "Enter a valid phone number, such as +234 803 123 4567.");
    require(call, errors, "position", "Enter your position.");
}

// The null test must come first, as the later branches read the file. Once this adds no error,
// storeDocument may use the file without testing it again.
void checkDocument(const Call& call, FieldErrors& errors) {
    const httplib::MultipartFormData* document = call.file("document");
    if (!document)
        errors.add("document", "Attach a supporting document.");
    else if (!inList(Json::array({"pdf", "jpg", "jpeg", "png"}), extensionOf(fileNameOf(*document))))
        errors.add("document", "The document must be a PDF, JPG or PNG file.");
    else if (document->content.empty())
        errors.add("document", "The document is empty. Choose another file.");
    else if (document->content.size() > kMaxDocument)
        errors.add("document", "The document must be 10 MB or smaller.");
}

// Adds the account row and returns its id. An empty phone or education level is stored as NULL,
// not as an empty text. Roles and personal permissions arrive as JSON arrays and are stored as
// their text; at the calls, {"learner"} makes the array ["learner"].
int64_t insertUser(Service& service, const Form& form, const std::string& passwordHash,
                   const std::string& kind, const Json& roles, const Json& personal, const std::string& level,
                   const std::string& educationLevel) {
    service.db.run(R"(
        INSERT INTO users (email, name, phone, password_hash, kind, roles, personal_permissions, level,
                           education_level, created_at)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                   form.email, form.name, form.phone.empty() ? std::optional<std::string>() : form.phone,
                   passwordHash, kind, roles.dump(), personal.dump(), level,
                   educationLevel.empty() ? std::optional<std::string>() : educationLevel, service.nowText());
    return service.db.lastId();
}

// Needs a call that has passed checkDocument, since the pointer is used without a test. A
// professional's document has a type but no institution; a school's or organisation's has an
// institution but no type.
void storeDocument(Service& service, const Call& call, int64_t userId, std::optional<int64_t> institutionId,
                   std::optional<std::string> docType) {
    const httplib::MultipartFormData* document = call.file("document");
    service.db.run(R"(
        INSERT INTO documents (user_id, institution_id, doc_type, file_name, size, bytes, uploaded_at)
        VALUES (?, ?, ?, ?, ?, ?, ?))",
                   userId, institutionId, docType, cleanFileName(fileNameOf(*document)),
                   int64_t(document->content.size()), Blob{document->content}, service.nowText());
}

Reply registerOptions(Service&, Call&) {
    return registrationOptions();
}

// Works in three stages: check every field, hash the password with the database released, then
// write all the rows in one transaction. Nothing is written before the checks have passed, and the
// reply carries a token, so the new user is signed in straight away.
Reply registerAccount(Service& service, Call& call) {
    Form form;
    form.kind = trimmed(call.text("kind"));
    form.name = trimmed(call.text("name"));
    form.email = trimmed(call.text("email"));
    form.phone = trimmed(call.text("phone"));
    // Not trimmed, unlike the other fields: spaces at either end are part of the password.
    form.password = call.text("password");

    FieldErrors errors;
    // An unknown kind matches no branch further down, so its reply lists this error together with
    // those of the common fields.
    bool knownKind = false;
    for (const Json& k : registrationOptions()["kinds"])
        knownKind |= k["kind"] == form.kind;
    if (!knownKind)
        errors.add("kind", "Choose who the account is for.");
    checkCommon(service, call, form, errors);

    const std::string& kind = form.kind;
    if (kind == "learner") {
        if (!levelById("learner_levels", call.text("education_level")))
            errors.add("education_level", "Choose what you are learning at the moment.");
    } else if (kind == "guardian") {
        require(call, errors, "child_name", "Enter your child's full name.");
        // The class is optional, but when given it must belong to the chosen stage: "JSS 1" is
        // refused with "primary". Without a valid stage there is no list to compare with, so only
        // the stage is reported.
        const Json* stage = levelById("child_levels", call.text("child_level"));
        if (!stage)
            errors.add("child_level", "Choose your child's stage.");
        else if (call.has("child_class") && !call.text("child_class").empty() &&
                 !inList((*stage)["classes"], call.text("child_class")))
            errors.add("child_class", "Choose one of the classes of that stage.");
        if (!inMap("relationships", call.text("relationship")))
            errors.add("relationship", "Choose your relationship to the child.");
        if (!call.ticked("child_consent"))
            errors.add("child_consent", "Please confirm that you may create this child's profile.");
    } else if (kind == "professional") {
        require(call, errors, "headline", "Enter a headline, such as the subject and years you have taught.");
        require(call, errors, "expertise", "Enter the subjects or skills you teach.");
        if (characters(call.text("bio")) > 2000)
            errors.add("bio", "Keep this under 2,000 characters.");
        if (!inMap("doc_types", call.text("doc_type")))
            errors.add("doc_type", "Choose the type of document.");
        checkDocument(call, errors);
    } else if (kind == "school" || kind == "organisation") {
        checkOrganisation(call, errors, kind == "school");
        checkDocument(call, errors);
    }
    // Must not return while there are errors: the code below uses the results of levelById and the
    // attached file without testing for null.
    errors.check();

    // Hashing takes a while; nobody else waits for it.
    const std::string passwordHash = call.withoutDatabase([&] { return hashSecret(form.password); });
    // The earlier answer may be out of date, because other requests could use the database during
    // the hashing. Asking again gives the person a message beside the field, where the unique
    // email column would just make the insert fail.
    if (service.db.scalar("SELECT COUNT(*) FROM users WHERE email = ?", form.email) > 0) {
        errors.add("email", "An account with this email address already exists. Sign in instead.");
        errors.check(); // taken meanwhile
    }

    // The account, its linked records, the token and the log entries belong together, so they
    // share one transaction that ends at commit().
    Transaction transaction(service.db);
    int64_t userId = 0;
    // Goes into the reply and the wording of the log. Learners and guardians turn it off; the
    // other kinds wait for a decision.
    bool review = true;
    std::string message;
    if (kind == "learner") {
        // The level column gets the display name and education_level the id: "University or
        // college" and "university".
        const Json* level = levelById("learner_levels", call.text("education_level"));
        userId = insertUser(service, form, passwordHash, "learner", {"learner"}, Json::array(),
                            (*level)["name"], call.text("education_level"));
        review = false;
        message = "Your account is ready. Welcome to ORLAVI.";
    } else if (kind == "guardian") {
        userId =
            insertUser(service, form, passwordHash, "guardian", {"guardian"}, {"guardian.children"}, "", "");
        // The child becomes a user without email or password. SQLite lets a unique column hold
        // many NULLs, so such rows do not clash.
        const Json* stage = levelById("child_levels", call.text("child_level"));
        const std::string childName = trimmed(call.text("child_name"));
        service.db.run(R"(
            INSERT INTO users (name, kind, roles, level, class_year, created_at)
            VALUES (?, 'child', '["learner"]', ?, ?, ?))",
                       childName, (*stage)["name"].get<std::string>(), call.text("child_class"),
                       service.nowText());
        // Read before the next insert, which would replace the last id. The guardian's own id was
        // saved earlier for the same reason.
        const int64_t childId = service.db.lastId();
        service.db.run("INSERT INTO guardianships (guardian_id, child_id, relationship) VALUES (?, ?, ?)",
                       userId, childId,
                       registrationOptions()["relationships"][call.text("relationship")].get<std::string>());
        review = false;
        message = "Your account is ready. " + childName + "'s profile is linked to it.";
    } else if (kind == "professional") {
        userId =
            insertUser(service, form, passwordHash, "professional", {"professional"}, Json::array(), "", "");
        service.db.run(R"(
            INSERT INTO professional_profiles (user_id, headline, expertise, bio, doc_type, status, submitted_at)
            VALUES (?, ?, ?, ?, ?, 'pending', ?))",
                       userId, trimmed(call.text("headline")), trimmed(call.text("expertise")),
                       trimmed(call.text("bio")), call.text("doc_type"), service.nowText());
        storeDocument(service, call, userId, std::nullopt, call.text("doc_type"));
        openPractice(service.db, userId, form.name, "pending", service.nowText());
        message = "Thank you. We will check your application, usually within a working day or two, and email "
                  "you. You can sign in and look around meanwhile.";
    } else {
        // The kind was checked against the options, so here it can only be "school" or
        // "organisation". Both owners get the role inst_owner.
        const bool school = kind == "school";
        userId = insertUser(service, form, passwordHash, kind, {"inst_owner"}, Json::array(), "", "");
        const std::string orgName = trimmed(call.text("org_name"));
        service.db.run(R"(
            INSERT INTO institutions (slug, name, type, status, category, state, lga, address, registration_number,
                                      email, phone, submitted_at, applied_by)
            VALUES (?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                       slugFor(service, orgName), orgName, school ? "school" : "organisation",
                       call.text("category"), call.text("state"), school ? trimmed(call.text("lga")) : "",
                       trimmed(call.text("address")), school ? trimmed(call.text("registration_number")) : "",
                       trimmed(call.text("org_email")), trimmed(call.text("org_phone")), service.nowText(),
                       userId);
        const int64_t institutionId = service.db.lastId();
        // The institution is pending but the membership is approved at once, with inst.dashboard
        // as its one permission.
        service.db.run(R"(
            INSERT INTO memberships (user_id, institution_id, permissions, role_names, status, position)
            VALUES (?, ?, '["inst.dashboard"]', ?, 'approved', ?))",
                       userId, institutionId, Json::array({school ? "School owner" : "Owner"}).dump(),
                       trimmed(call.text("position")));
        storeDocument(service, call, userId, institutionId, std::nullopt);
        logActivity(service, userId, "institution.applied", "institution", institutionId,
                    words::applied(orgName), call.remoteAddress());
        message = "Thank you. We will check " + orgName +
                  "'s application, usually within a working day or two, and email you. You can sign in and "
                  "look around meanwhile.";
    }
    // Issued inside the transaction, so no token is left behind for an account that was not saved.
    const std::string token = issueToken(service, userId, Device::from(call), false);
    logActivity(service, userId, "auth.registered", "user", userId, words::registered(kind, review),
                call.remoteAddress());
    transaction.commit();

    // The user record is read after the commit, so it describes what was saved.
    Reply reply(Json{
        {"review", review}, {"message", message}, {"token", token}, {"user", userRecord(service, userId)}});
    reply.status = 201;
    return reply;
}

} // namespace

// Both routes are open, since whoever calls them has no account to sign in with yet.
void addRegistrationRoutes(Service& service) {
    service.get("/auth/register-options", Access::Open, withService(service, registerOptions));
    service.post("/auth/register", Access::Open, withService(service, registerAccount));
}

} // namespace demo
