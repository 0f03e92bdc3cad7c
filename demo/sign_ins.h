#pragma once
// Issuing sign-in tokens and writing the activity log.

#include "api_call.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace demo {

class Service;

// How long a sign-in lasts, and how long one may wait for its two-step code.
constexpr auto kTokenLifetime = std::chrono::days(30);
constexpr auto kCodeWait = std::chrono::minutes(10);

// The device a sign-in comes from, as the app reports it.
struct Device {
    std::string name;
    std::string platform;
    std::string appVersion;

    static Device from(const Call& call);
};

// A fresh token for the user; only its digest is kept.
std::string issueToken(Service& service, int64_t userId, const Device& device, bool awaitingCode,
                       std::optional<int64_t> profileGuardianId = std::nullopt);

void revokeToken(Service& service, int64_t tokenId);

void logActivity(Service& service, std::optional<int64_t> actorId, const std::string& action,
                 const std::string& subjectType, std::optional<int64_t> subjectId,
                 const std::string& description, const std::string& ip);

// Trims spaces, tabs and line breaks from both ends.
std::string trimmed(std::string text);

} // namespace demo
