/*
 * Runs one streamed POST and reduces everything that happens during it to a single result or error
 * text. While the transport is sending, its callbacks record the status, collect the body of a
 * failed answer, or feed a successful body to the event reader, whose sink either remembers an
 * outcome or passes the event to the command. Nothing is decided inside the callbacks: they fill
 * local variables, and the checks after the send pick the winner, so the order of those checks is
 * the order of precedence.
 */
#include "api/event_stream_call.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <variant>

#include "api/api_client.h"
#include "common/http.h"
#include "common/utf8_text.h"

namespace tavlo {

namespace {

bool is_success(int status) { return status >= 200 && status <= 299; }

std::string status_text(int status) { return std::to_string(status) + " " + std::string(reason_phrase(status)); }

// Only the header's side is lowered, so `name` must be given in lower case: "Content-Type" is
// found by "content-type", but not the other way round.
bool has_header(const HttpHeaders& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
        return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    });
}

// The error text of the "error" member's "message", when it is a text.
std::optional<std::string> service_message(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    auto error = value.find("error");
    if (error == value.end() || !error->is_object())
        return std::nullopt;
    auto message = error->find("message");
    if (message == error->end() || !message->is_string())
        return std::nullopt;
    return message->get<std::string>();
}

// With ServiceMessageOrStatus, the body {"error":{"message":"Quota used"}} gives just "Quota
// used". A body that is empty, not JSON or without such a message falls back to the path and
// status, such as "500 Internal Server Error".
std::string failed_status_text(const EventStreamCallSpec& spec, int status, const std::string& body) {
    std::string text = decode_utf8_lossy(body);
    if (spec.failed_status == FailedStatusForm::StatusAndBodyText)
        return std::string(spec.path) + " returned " + status_text(status) + ": " + text;
    if (auto parsed = parse_json(text); parsed.ok()) {
        if (auto message = service_message(*parsed)) {
            // An empty message would reach the page as a blank rejection.
            return message->empty() ? std::string(spec.generic_failure_text) : *message;
        }
    }
    return std::string(spec.path) + " returned " + status_text(status);
}

}  // namespace

Result<Json> run_event_stream_call(CommandContext& context, const EventStreamCallSpec& spec, const Json& body,
                                   const StreamEventAction& on_event) {
    HttpRequest request = TRY(authorized_request(context, "POST", spec.path));
    if (!has_header(request.headers, "content-type"))
        request.headers.emplace_back("content-type", "application/json");
    request.headers.emplace_back("accept", "text/event-stream");
    request.body = to_compact_json(body);
    request.timeout = spec.timeout;

    // Each optional tells "never happened" from "happened with an empty value": a "done" event
    // whose data is null still counts as a result.
    std::optional<Json> result;
    std::optional<std::string> error_event;
    std::optional<std::string> reader_failure;
    EventStreamReader reader(spec.data_rule, [&](const StreamEvent& event) {
        if (event.name == "done") {
            // Parsing builds a value of its own, which is needed because the event's texts last
            // only for this call. A later "done" replaces an earlier one.
            result = event.value();
        } else if (event.name == "error" && spec.error_events == ErrorEvents::FailTheCall) {
            Json data = event.value();
            auto message = data.is_object() ? data.find("message") : data.end();
            // The order of the tests matters: the text is looked at only once the member is known
            // to exist and be a string.
            bool usable = data.is_object() && message != data.end() && message->is_string() &&
                          !message->get_ref<const std::string&>().empty();
            error_event = usable ? message->get<std::string>() : std::string(spec.generic_failure_text);
        } else {
            // This also receives "error" events when the spec ignores them. The command acts
            // before the outcome is known, so the call can still fail after its events were
            // handled.
            on_event(event);
        }
    });

    // Zero is not a success, so until a head sets the status no chunk reaches the event reader.
    int status = 0;
    std::string error_body;
    request.on_head = [&](int head_status, const HttpHeaders&) { status = head_status; };
    request.on_body_chunk = [&](std::string_view chunk) {
        if (!is_success(status)) {
            // The subtraction cannot wrap, because the body never grows past the limit. With 60
            // KiB held, a 10 KiB chunk adds only 4 KiB, and the false returned next asks the
            // transport to stop.
            error_body.append(chunk.substr(0, kMaxErrorBodyBytes - error_body.size()));
            return error_body.size() < kMaxErrorBodyBytes;
        }
        // A reader that has failed must not be fed again, so its cause is kept for later and the
        // transport is told to stop.
        if (auto fed = reader.feed(chunk); !fed.ok()) {
            reader_failure = fed.error();
            return false;
        }
        return true;
    };

    auto outcome = context.http.send(request);
    if (auto* failure = std::get_if<HttpFailure>(&outcome)) {
        if (!failure->head_received)
            return fail("request failed: " + failure->text);
        if (!is_success(status))  // the error body could not be read: it counts as empty
            return fail(failed_status_text(spec, status, ""));
        return fail("stream failed: " + failure->text);
    }
    status = std::get<HttpResponse>(outcome).status;
    if (!is_success(status)) {
        // A transport that collected the body instead of streaming it still gives us the text.
        if (error_body.empty())
            error_body = std::get<HttpResponse>(outcome).body.substr(0, kMaxErrorBodyBytes);
        return fail(failed_status_text(spec, status, error_body));
    }
    if (reader_failure)
        return fail("stream failed: " + *reader_failure);
    // Whatever is left in the reader is an unfinished block and is dropped.
    if (error_event)
        return fail(*error_event);
    if (result)
        return std::move(*result);
    return fail(std::string(spec.missing_result_text));
}

}  // namespace tavlo
