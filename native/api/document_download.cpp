// Saving an uploaded document: the user picks the location first (a cancel makes no request at all),
// then the service hands out a short-lived link to the stored file, which is fetched without the
// bearer token and written where the user chose.

#include "api/api_client.h"
#include "api/object_store.h"
#include "api/save_to_file.h"
#include "api/transfer_commands.h"

namespace tavlo {

Result<Json> documents_download(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto cuid = TRY(args.string("cuid"));
    auto file_name = TRY(args.string("fileName"));

    auto location = TRY(pick_save_location(context, file_name));
    if (!location)
        return Json(nullptr);

    Json answer = TRY(api_post(context, "/v1/documents/url", Json{{"projectUuid", project_uuid}, {"cuid", cuid}}));
    if (!answer.is_object() || !answer.contains("url") || !answer["url"].is_string())
        return fail("The server did not return a download link");
    auto bytes = TRY(get_object(context, answer["url"].get<std::string>()));
    return write_to_location(*location, bytes);
}

}  // namespace tavlo
