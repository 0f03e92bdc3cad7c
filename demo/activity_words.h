#pragma once
// What the activity log says of each thing that happens, the same whether the
// demo data or the running service writes the entry.

#include <string>

namespace demo::words {

std::string signedIn(const std::string& device, bool awaitingCode);
std::string registered(const std::string& kind, bool waitingForReview);
std::string applied(const std::string& institution);
std::string handedIn(const std::string& title);
std::string handedInWhenTimeRanOut(const std::string& title);
std::string reasonGiven(const std::string& classTitle);
std::string paymentRecorded(const std::string& receipt, const std::string& learner);
// A decision on an application: "approve" gives "institution.approved" and "Approved Sunrise Montessori".
std::string decisionAction(const std::string& subject, const std::string& decision);
std::string decided(const std::string& decision, const std::string& name);
std::string suspended(const std::string& name);
std::string reactivated(const std::string& name);

} // namespace demo::words
