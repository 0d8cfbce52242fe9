// Exports: the service renders a project, a report or a document and answers the file as Base64 with
// a suggested name; the command decodes it, asks where to save it and writes it. The Markdown copy
// of a report is saved from the page's text without a request.

#include <chrono>
#include <string>

#include "api/api_client.h"
#include "api/save_to_file.h"
#include "api/transfer_commands.h"
#include "common/crypto.h"

namespace tavlo {

namespace {

using namespace std::chrono_literals;

// Posts the export request, decodes the file and runs the save flow with the answer's name.
Result<Json> export_and_save(CommandContext& context, std::string_view path, const Json& body,
                             std::chrono::seconds timeout, std::string_view default_name) {
    Json answer = TRY(api_post_with_timeout(context, path, body, timeout));
    const Json* encoded = nullptr;
    if (answer.is_object()) {
        auto it = answer.find("base64");
        if (it != answer.end() && it->is_string())
            encoded = &*it;
    }
    if (!encoded)
        return fail("The server did not return a file");
    auto bytes = base64_decode(encoded->get_ref<const std::string&>());
    if (!bytes.ok())
        return fail("Could not decode the exported file: " + bytes.error());

    std::string name(default_name);
    if (auto it = answer.find("filename"); it != answer.end() && it->is_string())
        name = it->get<std::string>();
    return save_to_user_file(context, name, *bytes);
}

}  // namespace

Result<Json> project_export(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto format = TRY(args.string("format"));
    Json body = {{"uuid", project_uuid}, {"format", format}};
    return export_and_save(context, "/v1/projects/export", body, 600s, "Research Export");
}

Result<Json> project_report_export(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto report_uuid = TRY(args.string("reportUuid"));
    auto format = TRY(args.string("format"));
    auto item_index = TRY(args.optional_u32("itemIndex"));
    Json body = {{"projectUuid", project_uuid},
                 {"reportUuid", report_uuid},
                 {"format", format},
                 {"itemIndex", item_index ? Json(*item_index) : Json(nullptr)}};
    return export_and_save(context, "/v1/projects/report/export", body, 120s, "Document");
}

Result<Json> artifact_export(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto cuid = TRY(args.string("cuid"));
    auto format = TRY(args.string("format"));
    Json body = {{"projectUuid", project_uuid}, {"cuid", cuid}, {"format", format}};
    return export_and_save(context, "/v1/artifacts/export", body, 120s, "Document");
}

Result<Json> artifact_download_markdown(const CommandArgs& args, CommandContext& context) {
    auto content = TRY(args.string("content"));
    auto file_name = TRY(args.string("fileName"));
    return save_to_user_file(context, file_name, content);
}

}  // namespace tavlo
