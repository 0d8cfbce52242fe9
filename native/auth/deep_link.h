#pragma once
// URLs of the tavlo scheme that the desktop hands to the app (a second launch, the browser's sign-in
// redirect). The platform layer calls handle_open_urls on the main thread with each notice.

#include <string_view>

#include "contract/command_context.h"

namespace tavlo {

// `json_array` is the notice: a JSON array of URL texts in delivery order. Unless every element is a
// string that parses as an absolute URL, the whole notice is ignored; otherwise each URL, in its
// normalised form, goes to handle_deep_link in order.
void handle_open_urls(CommandContext& context, std::string_view json_array);

// One URL. Only tavlo://auth/... redirects answering the pending sign-in are acted on: a matching one
// starts the code exchange on the executor and returns at once. Everything else is ignored, except
// the outcomes a user waiting for the browser must learn of, which go out as "auth:error".
void handle_deep_link(CommandContext& context, std::string_view url_text);

}  // namespace tavlo
