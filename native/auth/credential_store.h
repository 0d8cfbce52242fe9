#pragma once
// The one secret the application keeps: the token record, as text, in the desktop's secret store
// (service "ai.tavlo.desktop", account "oauth-tokens"). The Secret Service implementation lives in the
// platform layer; tests use an in-memory store that can be told to fail.

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavlo {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The stored text, or nothing when there is no item. Errors are the store's own description.
    virtual Result<std::optional<std::string>> read() = 0;
    // Creates the item or replaces its data.
    virtual Result<void> write(const std::string& secret) = 0;
    // Deletes the item; deleting a missing item is not an error.
    virtual Result<void> remove() = 0;
};

// The two ways the store describes a failure: the secure storage could not be reached at all (no
// Secret Service, a locked or missing collection), or it answered with an error.
enum class SecureStorageFailure { Unreachable, Other };

// "Couldn't access platform secure storage: <message>" or "Platform secure storage failure: <message>".
std::string describe_secure_storage_failure(SecureStorageFailure kind, std::string_view system_message);

}  // namespace tavlo
