/*
 * Builds requests for chat, documents and artifacts and runs them in one of two ways. Plain
 * commands read their arguments, post a JSON body and return the helper's result. project_chat and
 * artifact_generate instead set "stream" to true and pass a fixed spec and a callback to
 * run_event_stream_call; the callback sends events to the app while the call runs, and the call's
 * own result is what the command returns. No state is kept here between commands, so the
 * artifactCuid in a progress payload is what ties it to its artifact.
 */
#include "commands/workspace.h"

#include <chrono>

#include "api/api_client.h"
#include "api/event_stream_call.h"
#include "commands/command_support.h"
#include "common/utf8_text.h"
#include "contract/app_handle.h"

namespace tavlo {

using namespace std::chrono_literals;

namespace {

// A chat answer gets 300s, five times the 60s of the plain requests. Error events are set to fail
// the call, so the page may see a failure after parts of the answer have already been emitted.
const EventStreamCallSpec kChatStream{
    .path = "/v1/projects/chat",
    .timeout = 300s,
    .data_rule = DataLineRule::DropOneLeadingSpace,
    .failed_status = FailedStatusForm::ServiceMessageOrStatus,
    .error_events = ErrorEvents::FailTheCall,
    .missing_result_text = "the answer ended without a result",
    .generic_failure_text = "The chat request failed",
};

// The same stream rules as for the chat, but with 1800s, that is 30 minutes, and failure texts of
// its own.
const EventStreamCallSpec kGenerateStream{
    .path = "/v1/artifacts/generate",
    .timeout = 1800s,
    .data_rule = DataLineRule::DropOneLeadingSpace,
    .failed_status = FailedStatusForm::ServiceMessageOrStatus,
    .error_events = ErrorEvents::FailTheCall,
    .missing_result_text = "The document ended without a result",
    .generic_failure_text = "The document could not be written",
};

// {"projectUuid", "cuid"}: the key of a document or an artifact within its project.
Result<Json> project_item_body(const CommandArgs& args) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto cuid = TRY(args.string("cuid"));
    return Json{{"projectUuid", project_uuid}, {"cuid", cuid}};
}

}  // namespace

Result<Json> project_chat(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto message = TRY(args.string("message"));
    Json body = {{"projectUuid", project_uuid}, {"message", message}, {"stream", true}};
    // The callback captures context by reference, so it must not be kept or run after this call
    // returns. Events with names other than the three below cause no emission.
    return run_event_stream_call(context, kChatStream, body, [&](const StreamEvent& event) {
        // The data goes on as the service wrote it. A lost emission never ends the call.
        if (event.name == "delta")
            (void)context.app.emit_json_text("project:chat-delta", event.data);
        else if (event.name == "citation")
            (void)context.app.emit_json_text("project:chat-citation", event.data);
        else if (event.name == "retrieval")
            (void)context.app.emit_json_text("project:chat-retrieval", event.data);
    });
}

Result<Json> project_chat_history(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    return api_post_with_timeout(context, "/v1/projects/chat/history", Json{{"projectUuid", project_uuid}}, 60s);
}

Result<Json> documents_list(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    // The limit is fixed at 200 and there is no paging argument, so a caller can't ask for a
    // further page through this command.
    return api_post_with_timeout(context, "/v1/documents/list", Json{{"projectUuid", project_uuid}, {"limit", 200}}, 60s);
}

Result<Json> documents_get(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(project_item_body(args));
    return api_post_with_timeout(context, "/v1/documents/get", body, 60s);
}

Result<Json> documents_remove(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(project_item_body(args));
    return post_and_drop_answer(context, "/v1/documents/remove", body);
}

Result<Json> artifact_templates(const CommandArgs&, CommandContext& context) {
    // There are no arguments to send, so the body is an empty object rather than null.
    return api_post_with_timeout(context, "/v1/artifacts/templates", Json::object(), 60s);
}

Result<Json> artifacts_list(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    return api_post_with_timeout(context, "/v1/artifacts/list", Json{{"projectUuid", project_uuid}}, 60s);
}

Result<Json> artifact_get(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(project_item_body(args));
    return api_post_with_timeout(context, "/v1/artifacts/get", body, 60s);
}

Result<Json> artifact_create(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto template_cuid = TRY(args.string("templateCuid"));
    auto title = TRY(args.optional_string("title"));
    // The title is added separately so that an absent or blank one leaves the key out instead of
    // sending null. For example, "  " is dropped, while " Plan " is sent with both its spaces.
    Json body = {{"projectUuid", project_uuid}, {"templateCuid", template_cuid}};
    // A blank title counts as none (the service names the artifact); a real one goes out untrimmed.
    if (title && !trim_unicode_space(*title).empty())
        body["title"] = *title;
    return api_post_with_timeout(context, "/v1/artifacts/create", body, 60s);
}

Result<Json> artifact_rename(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(project_item_body(args));
    // Unlike in artifact_create, a blank title isn't filtered out here and goes to the service as
    // given.
    body["title"] = TRY(args.string("title"));
    return api_post_with_timeout(context, "/v1/artifacts/rename", body, 60s);
}

Result<Json> artifact_remove(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(project_item_body(args));
    // Hands back the result of the post, where documents_remove goes through post_and_drop_answer.
    return api_post_with_timeout(context, "/v1/artifacts/remove", body, 60s);
}

Result<Json> artifact_brief(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(project_item_body(args));
    body["message"] = TRY(args.string("message"));
    // The service answers only once it has composed its briefing reply.
    return api_post_with_timeout(context, "/v1/artifacts/brief", body, 300s);
}

Result<Json> artifact_brief_history(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(project_item_body(args));
    // Reading the history sends no new message, so it gets 60s and not the 300s of artifact_brief.
    return api_post_with_timeout(context, "/v1/artifacts/brief/history", body, 60s);
}

Result<Json> artifact_generate(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(project_item_body(args));
    // A copy of the key for the callback, which holds it by reference and so relies on being run
    // only before run_event_stream_call returns.
    std::string cuid = body["cuid"];
    body["stream"] = true;
    return run_event_stream_call(context, kGenerateStream, body, [&](const StreamEvent& event) {
        // The data is taken as a JSON value, not forwarded as raw text as in project_chat, because
        // two keys have to be added to it.
        Json payload = event.value();
        // A null payload becomes {} so that the event still reaches the page with its name and
        // cuid.
        if (payload.is_null())
            payload = Json::object();
        // Data that is neither an object nor null has no room for the two keys; the page reads only
        // objects, so it is dropped and the stream goes on.
        if (!payload.is_object())
            return;
        // Set last, these two keys replace any of the same name in the data. With event "step",
        // cuid "a1" and data {"n": 2}, the page gets {"n": 2, "event": "step", "artifactCuid":
        // "a1"}.
        payload["event"] = std::string(event.name);
        payload["artifactCuid"] = cuid;
        (void)context.app.emit("artifact:progress", payload);
    });
}

}  // namespace tavlo
