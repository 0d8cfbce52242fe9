/*
 * Builds failure texts and runs redact_urls over the finished text, so URLs inside joined causes
 * are covered too.
 */
#include "common/describe_error.h"

#include "common/url.h"

namespace tavlo {

std::string describe_error(const HttpFailure& failure) { return redact_urls(failure.text); }

std::string error_own_text(const HttpFailure& failure) {
    // Without a summary, the full text stands in, causes included.
    return redact_urls(failure.summary.empty() ? failure.text : failure.summary);
}

std::string describe_error(std::string_view error, std::initializer_list<std::string_view> causes) {
    std::string text(error);
    for (std::string_view cause : causes)
        if (!cause.empty())
            text.append(": ").append(cause);
    return redact_urls(text);
}

}  // namespace tavlo
