/*
 * Builds one line of failure text from a fixed prefix chosen by kind and the store's own message,
 * appended unchanged.
 */
#include "auth/credential_store.h"

namespace tavlo {

std::string describe_secure_storage_failure(SecureStorageFailure kind, std::string_view system_message) {
    std::string text = kind == SecureStorageFailure::Unreachable ? "Couldn't access platform secure storage: "
                                                                 : "Platform secure storage failure: ";
    text += system_message;
    return text;
}

}  // namespace tavlo
