#pragma once
// The pieces of documents_upload that depend on the file alone: its name and its media type.

#include <string>
#include <string_view>

namespace tavlo {

// The last component of the path when there is one and it is valid UTF-8, else "upload".
std::string upload_file_name(std::string_view path);

// The media type the service expects for a file name, judged by its extension (case-insensitive).
std::string_view mime_for(std::string_view name);

}  // namespace tavlo
