#pragma once
// The stand-in's sign-in host: what other route files need of it to check a request's bearer token.

#include <optional>

#include "common/json.h"
#include "standin/standin.h"

namespace tavlo::standin {

// The sample user's claims when the request carries an access token the stand-in issued, else nothing.
std::optional<Json> signed_in_user(Standin& standin, const Request& request);

}  // namespace tavlo::standin
