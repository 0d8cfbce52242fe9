/*
 * Serves the project, entity lookup and watchlist commands by turning arguments into one service
 * request each. Most wait for a single JSON answer; resolve_entity instead reads an event stream
 * and forwards its progress to the page while the call runs. The removals return null once
 * accepted. No conversation or paging state is held here, so the caller sends transcripts, lookup
 * state and cursors back with each call.
 */
#include "commands/projects.h"

#include <chrono>

#include "api/api_client.h"
#include "api/event_stream_call.h"
#include "commands/command_support.h"
#include "contract/app_handle.h"

namespace tavlo {

using namespace std::chrono_literals;

namespace {

// Fixed settings of the one streamed call. Its 300 seconds are the longest limit here, against 180
// for project_interview and watchlist_resolve and 60 for the rest.
const EventStreamCallSpec kResolveStream{
    .path = "/v1/entities/resolve",
    .timeout = 300s,
    .data_rule = DataLineRule::TrimWhiteSpace,
    .failed_status = FailedStatusForm::StatusAndBodyText,
    .error_events = ErrorEvents::Ignored,
    .missing_result_text = "the lookup ended without a result",
    .generic_failure_text = {},  // no service message is ever shown for this stream
};

}  // namespace

Result<Json> projects_list(const CommandArgs& args, CommandContext& context) {
    // The shared paging rule applies: no arguments give {"limit":100}, while a limit of 250
    // becomes 100 and 0 becomes 1.
    auto body = TRY(paged_list_body(args));
    return api_post_with_timeout(context, "/v1/projects/list", body, 60s);
}

Result<Json> projects_get(const CommandArgs& args, CommandContext& context) {
    auto uuid = TRY(args.string("uuid"));
    return api_post_with_timeout(context, "/v1/projects/get", Json{{"uuid", uuid}}, 60s);
}

Result<Json> projects_create(const CommandArgs& args, CommandContext& context) {
    auto name = TRY(args.optional_string("name"));
    auto kind = TRY(args.optional_string("kind"));
    auto subject_kind = TRY(args.optional_string("subjectKind"));
    // Every key is sent. A missing kind becomes "company", but an empty string that was given
    // stays empty; the other missing values become null. The last three are passed on as whatever
    // JSON they hold, without a check of their shape.
    Json body = {
        {"name", text_or_null(name)},
        {"kind", kind.value_or("company")},
        {"subjectKind", text_or_null(subject_kind)},
        {"entity", value_or_null(args.optional_value("entity"))},
        {"products", value_or_null(args.optional_value("products"))},
        {"openingRecommendation", value_or_null(args.optional_value("openingRecommendation"))},
    };
    return api_post_with_timeout(context, "/v1/projects/create", body, 60s);
}

Result<Json> projects_remove(const CommandArgs& args, CommandContext& context) {
    auto uuid = TRY(args.string("uuid"));
    return post_and_drop_answer(context, "/v1/projects/remove", Json{{"uuid", uuid}});
}

Result<Json> project_monitors(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    // The argument is called projectUuid, but the request key is uuid, as in projects_get; the two
    // names must not be merged.
    return api_post_with_timeout(context, "/v1/projects/monitors/list", Json{{"uuid", project_uuid}}, 60s);
}

// The caller supplies the earlier transcript and the new message separately, and both are
// required, even on the first turn.
Result<Json> project_interview(const CommandArgs& args, CommandContext& context) {
    auto transcript = TRY(args.string_list("transcript"));
    auto message = TRY(args.string("message"));
    Json body = {{"transcript", transcript}, {"message", message}};
    return api_post_with_timeout(context, "/v1/projects/intake", body, 180s);
}

Result<Json> resolve_entity(const CommandArgs& args, CommandContext& context) {
    auto input = TRY(args.string("input"));
    auto domain = TRY(args.optional_string("domain"));
    auto answer = TRY(args.optional_string("answer"));
    auto selected_uuid = TRY(args.optional_string("selectedUuid"));
    auto state = TRY(args.optional_string("state"));
    // The stream flag asks for the event form that run_event_stream_call reads, so it has to stay
    // in step with that call. A follow-up round passes answer, selectedUuid and state back in;
    // those not given are sent as null.
    Json body = {
        {"input", input},
        {"domain", text_or_null(domain)},
        {"answer", text_or_null(answer)},
        {"selectedUuid", text_or_null(selected_uuid)},
        {"state", text_or_null(state)},
        {"stream", true},
    };
    // The command's result is what run_event_stream_call returns. The callback only passes
    // activity events to the page, handing over their data as JSON text without parsing it, and
    // skips events of other names.
    return run_event_stream_call(context, kResolveStream, body, [&](const StreamEvent& event) {
        if (event.name == "activity")
            (void)context.app.emit_json_text("entity:resolve-activity", event.data);  // a lost emission is not fatal
    });
}

Result<Json> watchlist_list(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(paged_list_body(args));
    return api_post_with_timeout(context, "/v1/watchlist/list", body, 60s);
}

Result<Json> watchlist_get(const CommandArgs& args, CommandContext& context) {
    auto uuid = TRY(args.string("uuid"));
    return api_post_with_timeout(context, "/v1/watchlist/get", Json{{"uuid", uuid}}, 60s);
}

Result<Json> watchlist_add(const CommandArgs& args, CommandContext& context) {
    // The item is the whole body, whatever JSON value it is.
    auto item = TRY(args.value("item"));
    // The item is not wrapped in an object: an argument item of {"name":"x"} is posted as exactly
    // that.
    return api_post_with_timeout(context, "/v1/watchlist/add", item, 60s);
}

Result<Json> watchlist_remove(const CommandArgs& args, CommandContext& context) {
    auto uuid = TRY(args.string("uuid"));
    return post_and_drop_answer(context, "/v1/watchlist/remove", Json{{"uuid", uuid}});
}

// The name is required and a missing location is sent as null. This lookup is a plain request, so
// unlike resolve_entity it reports no progress while it runs.
Result<Json> watchlist_resolve(const CommandArgs& args, CommandContext& context) {
    auto name = TRY(args.string("name"));
    auto location = TRY(args.optional_string("location"));
    Json body = {{"location", text_or_null(location)}, {"name", name}};
    return api_post_with_timeout(context, "/v1/watchlist/resolve", body, 180s);
}

}  // namespace tavlo
