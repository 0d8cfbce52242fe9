/*
 * Handles notes and briefs by reading the arguments, sending one request and returning the
 * service's JSON. The two commands that go through post_and_drop_answer, note_remove and
 * briefs_mark_read, return null on success instead. A failed argument read returns before anything
 * is sent.
 */
#include "commands/notes.h"

#include <chrono>
#include <string>

#include "api/api_client.h"
#include "commands/command_support.h"

namespace tavlo {

using namespace std::chrono_literals;

Result<Json> notes_list(const CommandArgs&, CommandContext& context) {
    return api_post_with_timeout(context, "/v1/notes/list", Json::object(), 60s);
}

Result<Json> note_create(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto body_text = TRY(args.string("body"));
    auto source = TRY(args.string("source"));
    auto source_label = TRY(args.optional_string("sourceLabel"));
    auto selected_text = TRY(args.optional_string("selectedText"));
    // All five keys are present in every request; an optional text that was not given is sent as
    // null, not left out.
    Json body = {
        {"projectUuid", project_uuid},
        {"body", body_text},
        {"source", source},
        {"sourceLabel", text_or_null(source_label)},
        {"selectedText", text_or_null(selected_text)},
    };
    return api_post_with_timeout(context, "/v1/notes/create", body, 60s);
}

// Both arguments are required and only the body text is sent as new content, so the source, label
// and selected text given to note_create cannot be changed here.
Result<Json> note_update(const CommandArgs& args, CommandContext& context) {
    auto cuid = TRY(args.string("cuid"));
    auto body_text = TRY(args.string("body"));
    return api_post_with_timeout(context, "/v1/notes/update", Json{{"cuid", cuid}, {"body", body_text}}, 60s);
}

Result<Json> note_remove(const CommandArgs& args, CommandContext& context) {
    auto cuid = TRY(args.string("cuid"));
    return post_and_drop_answer(context, "/v1/notes/remove", Json{{"cuid", cuid}});
}

Result<Json> briefs_list(const CommandArgs& args, CommandContext& context) {
    auto limit = TRY(args.optional_u32("limit"));
    // The limit is sent even when not given: none becomes 50, 0 becomes 1 and 80 becomes 50. No
    // cursor is read, so one call asks for at most 50 briefs.
    return api_get(context, "/v1/briefs", {{"limit", std::to_string(clamp_page_size(limit, 50, 50))}});
}

Result<Json> briefs_mark_read(const CommandArgs& args, CommandContext& context) {
    auto title = TRY(args.string("title"));
    auto category = TRY(args.optional_string("category"));
    auto url = TRY(args.optional_string("url"));
    Json body = {{"title", title}, {"category", text_or_null(category)}, {"url", text_or_null(url)}};
    return post_and_drop_answer(context, "/v1/briefs/read", body);
}

}  // namespace tavlo
