/*
 * Composes the activity log's sentences and action codes from the values passed in, keeping no
 * state beyond two fixed tables. A decision needs two calls with the same word: decisionAction for
 * the code and decided for the sentence.
 */
#include "activity_words.h"

#include <map>

namespace demo::words {

std::string signedIn(const std::string& device, bool awaitingCode) {
    // The parentheses are needed because + binds tighter than the conditional operator.
    return "Signed in on " + device + (awaitingCode ? ", waiting for the two-step code" : "");
}

std::string registered(const std::string& kind, bool waitingForReview) {
    return "Registered as " + kind + (waitingForReview ? ", waiting for review" : "");
}

std::string applied(const std::string& institution) {
    return "Applied to run " + institution + " on ORLAVI";
}

std::string handedIn(const std::string& title) {
    return "Handed in " + title;
}

std::string handedInWhenTimeRanOut(const std::string& title) {
    return "Handed in " + title + " when the time ran out";
}

std::string reasonGiven(const std::string& classTitle) {
    return "Gave a reason for missing " + classTitle;
}

std::string paymentRecorded(const std::string& receipt, const std::string& learner) {
    return "Recorded payment " + receipt + " for " + learner;
}

std::string decisionAction(const std::string& subject, const std::string& decision) {
    // Both tables must hold the same decisions. at() throws std::out_of_range for a word not
    // listed, so a new decision has to be added here and in decided.
    static const std::map<std::string, std::string> actions = {{"approve", "approved"},
                                                               {"request_info", "info_requested"},
                                                               {"reject", "rejected"},
                                                               {"suspend", "suspended"},
                                                               {"reactivate", "reactivated"}};
    return subject + "." + actions.at(decision);
}

std::string decided(const std::string& decision, const std::string& name) {
    static const std::map<std::string, std::string> verbs = {
        {"approve", "Approved"},
        {"request_info", "Asked for more information from"},
        {"reject", "Rejected"},
        {"suspend", "Suspended"},
        {"reactivate", "Reactivated"}};
    return verbs.at(decision) + " " + name;
}

std::string suspended(const std::string& name) {
    // Same wording as decided gives for "suspend"; change the two together.
    return "Suspended " + name;
}

std::string reactivated(const std::string& name) {
    return "Reactivated " + name;
}

} // namespace demo::words
