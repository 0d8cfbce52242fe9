// Uploading local files to a project: for each file in turn, read it, ask the service for a
// pre-signed object-store URL, PUT the bytes there, and have the service finalise the document.
// Every step is reported as a "document:upload-progress" event; a failing file never stops the rest.
// Only files the user chose in the open panel during this run are read.

#include "api/document_upload.h"

#include <cctype>

#include "api/api_client.h"
#include "api/local_files.h"
#include "api/object_store.h"
#include "api/transfer_commands.h"
#include "common/utf8_text.h"
#include "contract/app_handle.h"

namespace tavlo {

namespace {

constexpr std::string_view kProgressEvent = "document:upload-progress";

// One file's progress as the page sees it; emitted after every change of phase.
struct UploadProgress {
    std::string path;
    std::string name;
    std::string phase = "reading";
    size_t index = 0;
    size_t total = 0;
    Json error = nullptr;
    Json document = nullptr;

    Json to_json() const {
        return Json{{"path", path},   {"name", name},   {"phase", phase},      {"index", index},
                    {"total", total}, {"error", error}, {"document", document}};
    }
};

void emit_progress(CommandContext& context, const UploadProgress& progress) {
    (void)context.app.emit(kProgressEvent, progress.to_json());  // the upload goes on if the page is gone
}

std::string text_field(const Json& answer, const char* key) {
    if (!answer.is_object())
        return {};
    auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Steps 2 to 10 of one file; the progress is advanced and emitted on the way. Answers the document.
Result<Json> upload_one(CommandContext& context, const std::string& project_uuid, UploadProgress& progress) {
    // The page names the paths, but only the user's own choice in the open panel makes a file
    // readable: any other path fails unread.
    if (!context.app.chosen_in_open_panel(progress.path))
        return fail("Could not read " + progress.name + ": not chosen in the open panel");
    auto bytes = read_regular_file(progress.path);
    if (!bytes.ok())
        return fail("Could not read " + progress.name + ": " + bytes.error());

    const Json file = {{"name", progress.name}, {"type", std::string(mime_for(progress.name))}, {"size", bytes->size()}};
    Json target = TRY(api_post(context, "/v1/documents/upload-url", Json{{"projectUuid", project_uuid}, {"file", file}}));
    const std::string upload_url = text_field(target, "uploadUrl");
    const std::string s3_key = text_field(target, "s3Key");
    if (upload_url.empty() || s3_key.empty())
        return fail("The server did not return an upload URL");

    progress.phase = "uploading";
    emit_progress(context, progress);
    TRY(put_object(context, upload_url, mime_for(progress.name), bytes.release_value()));

    progress.phase = "finalizing";
    emit_progress(context, progress);
    Json finalized = TRY(api_post(context, "/v1/documents/finalize",
                                  Json{{"projectUuid", project_uuid}, {"s3Key", s3_key}, {"file", file}}));
    if (finalized.is_object() && finalized.contains("document"))
        return finalized["document"];
    return Json(nullptr);
}

}  // namespace

std::string upload_file_name(std::string_view path) {
    // Trailing separators and "." components do not end a path's name; ".." leaves it without one.
    for (;;) {
        while (!path.empty() && path.back() == '/')
            path.remove_suffix(1);
        if (path == ".")
            path = {};
        else if (path.size() >= 2 && path.substr(path.size() - 2) == "/.")
            path.remove_suffix(2);
        else
            break;
    }
    auto slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty() || last == ".." || decode_utf8_lossy(last) != last)
        return "upload";
    return std::string(last);
}

std::string_view mime_for(std::string_view name) {
    auto dot = name.rfind('.');
    std::string extension(dot == std::string_view::npos ? name : name.substr(dot + 1));
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "pdf")
        return "application/pdf";
    if (extension == "csv")
        return "text/csv";
    if (extension == "txt")
        return "text/plain";
    if (extension == "xls")
        return "application/vnd.ms-excel";
    if (extension == "xlsx")
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (extension == "ppt")
        return "application/vnd.ms-powerpoint";
    if (extension == "pptx")
        return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    return "application/octet-stream";
}

Result<Json> documents_upload(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto paths = TRY(args.string_list("paths"));

    Json uploaded = Json::array();
    Json failures = Json::array();
    for (size_t index = 0; index < paths.size(); ++index) {
        UploadProgress progress{.path = paths[index], .name = upload_file_name(paths[index]), .index = index,
                                .total = paths.size()};
        emit_progress(context, progress);
        auto document = upload_one(context, project_uuid, progress);
        if (document.ok()) {
            progress.document = *document;
            progress.phase = "done";
            emit_progress(context, progress);
            uploaded.push_back(document.release_value());
        } else {
            progress.error = document.error();
            progress.phase = "error";
            emit_progress(context, progress);
            failures.push_back(Json{{"name", progress.name}, {"error", document.error()}});
        }
    }
    return Json{{"uploaded", std::move(uploaded)}, {"failures", std::move(failures)}};
}

}  // namespace tavlo
