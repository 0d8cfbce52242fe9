#pragma once
// Requests to the object store through the short-lived pre-signed links the service hands out. They
// carry no bearer token (the link itself is the permission) and speak only http and https, whatever
// a link or a redirect names.

#include <chrono>
#include <string>
#include <string_view>

#include "common/result.h"
#include "contract/command_context.h"

namespace tavlo {

// Whole-transfer limit of an upload or a download.
inline constexpr std::chrono::seconds kObjectTransferTimeout{600};

// Error texts never show a link's query, where its signature lives.
// PUTs the bytes with their media type. Fails with "Upload failed: <cause>" when no answer arrives
// and "S3 rejected the upload (<status> <reason>)" for a status outside 200-299.
Result<void> put_object(CommandContext& context, const std::string& url, std::string_view content_type,
                        std::string bytes);

// GETs the whole body. Fails with "Download failed: <cause>" when sending or reading fails and
// "Download failed (<status> <reason>)" for a status outside 200-299, whose body is not read.
Result<std::string> get_object(CommandContext& context, const std::string& url);

}  // namespace tavlo
