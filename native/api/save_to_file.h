#pragma once
// The save-to-file flow shared by the exports and the document download: ask the user for a location
// in the save panel (a suggested name only), answer null when they cancel, otherwise turn the
// location into a path, replace the file there and answer the path as text.

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "contract/command_context.h"

namespace tavlo {

// A suggested name from the service or the page reduced to one path component, so the panel never
// starts in another folder: the last non-empty component after "/" or "\", without NUL bytes; "."
// and ".." become the empty name.
std::string suggested_file_name(std::string_view text);

// Shows the save panel with the (reduced) suggested name; nothing when the user cancelled.
Result<std::optional<std::string>> pick_save_location(CommandContext& context, std::string_view suggested_name);

// The file-system path of a chosen location: a path is used as it is; a file: URL with no host or the
// host "localhost" gives the path it names; any other URL is refused.
Result<std::string> location_to_path(std::string_view location);

// Turns the location into a path and writes the content there. Answers the path as a JSON string;
// fails with "Could not resolve the save location: ..." or "Could not write <path>: ...".
Result<Json> write_to_location(std::string_view location, std::string_view content);

// The whole flow: panel, then (unless cancelled, which answers null) write_to_location.
Result<Json> save_to_user_file(CommandContext& context, std::string_view suggested_name, std::string_view content);

}  // namespace tavlo
