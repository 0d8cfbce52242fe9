/*
 * Turns a suggested name into a saved file: the name is reduced to one component for the panel,
 * the chosen location is resolved to a path, and the content replaces the file there. A cancelled
 * panel is an empty optional inside a successful result, so it ends in null, while failures travel
 * as errors.
 */
#include "api/save_to_file.h"

#include "api/local_files.h"
#include "common/form_encoding.h"
#include "common/url.h"
#include "contract/app_handle.h"

namespace tavlo {

std::string suggested_file_name(std::string_view text) {
    std::string_view last;
    size_t start = 0;
    // On the last round `end` equals the size, so `start` passes it and the loop ends, even for
    // empty text. "a/b\c.txt/" gives "c.txt", since an empty component does not replace `last`.
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            last = text.substr(start, end - start);
        start = end + 1;
    }
    std::string name;
    for (char c : last)
        if (c != '\0')
            name += c;
    if (name == "." || name == "..")
        return {};
    return name;
}

Result<std::optional<std::string>> pick_save_location(CommandContext& context, std::string_view suggested_name) {
    return context.app.ask_save_location(suggested_file_name(suggested_name));
}

Result<std::string> location_to_path(std::string_view location) {
    if (location.empty())
        return fail("the location is empty");
    // Checked before URL parsing so that a literal path such as "/a%20b" is kept and not
    // percent-decoded.
    if (location.front() == '/')
        return std::string(location);
    auto url = parse_url(location);
    if (!url.ok())
        return std::string(location);  // a relative path, not a URL
    if (url->scheme != "file")
        return fail("a " + url->scheme + " URL does not name a local file");
    if (url->host && !url->host->empty() && *url->host != "localhost")
        return fail("the file URL names another host (" + *url->host + ")");
    if (url->opaque_path || url->path.empty() || url->path.front() != '/')
        return fail("the file URL has no path");
    std::string path = percent_decode(url->path);
    // An encoded %00 becomes a real NUL only after decoding, and the C calls that write the file
    // would end the path there.
    if (path.find('\0') != std::string::npos)
        return fail("the file URL's path contains a NUL byte");
    return path;
}

Result<Json> write_to_location(std::string_view location, std::string_view content) {
    auto path = location_to_path(location);
    if (!path.ok())
        return fail("Could not resolve the save location: " + path.error());
    if (auto written = write_file_replacing(*path, content); !written.ok())
        return fail("Could not write " + *path + ": " + written.error());
    return Json(*path);
}

Result<Json> save_to_user_file(CommandContext& context, std::string_view suggested_name, std::string_view content) {
    auto location = TRY(pick_save_location(context, suggested_name));
    if (!location)
        return Json(nullptr);
    return write_to_location(*location, content);
}

}  // namespace tavlo
