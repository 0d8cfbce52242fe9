/*
 * Turns a release manifest's JSON text into a ReleaseManifest and picks the package for a platform
 * from it. Parsing is strict about the version and the packages but lenient about the notes and
 * the date. It fills either the platform map or the single top-level package, never both, and
 * package_for relies on that split.
 */
#include "update/release_manifest.h"

#include "common/json.h"
#include "update/version_order.h"

namespace tavlo {

namespace {

Result<std::string> text_member(const Json& object, const char* key, std::string_view where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fail("the release manifest's " + std::string(where) + " has no \"" + key + "\" text");
    return it->get<std::string>();
}

// A missing member and one of another type both read as empty, so bad notes or a bad date never
// reject a release.
std::string optional_text(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Result<ReleasePackage> package_from(const Json& object, std::string_view where) {
    ReleasePackage package;
    package.url = TRY(text_member(object, "url", where));
    package.signature = TRY(text_member(object, "signature", where));
    return package;
}

}  // namespace

std::optional<ReleasePackage> ReleaseManifest::package_for(std::string_view target) const {
    if (auto it = platforms.find(target); it != platforms.end())
        return it->second;
    // Empty whenever the manifest had "platforms", so a target missing from the map gets no
    // package rather than a general one.
    return any_platform;
}

Result<ReleaseManifest> parse_release_manifest(std::string_view json_text) {
    auto parsed = parse_json(json_text);
    if (!parsed)
        return fail("the release manifest is not JSON: " + parsed.error());
    const Json& root = *parsed;
    if (!root.is_object())
        return fail("the release manifest is not a JSON object");

    ReleaseManifest manifest;
    // Kept as written, for display: "v0.2.0" keeps its "v" here, while the parsed version below is
    // used for ordering.
    manifest.version_text = TRY(text_member(root, "version", "top level"));
    auto version = parse_release_version(manifest.version_text);
    if (!version)
        return fail("the release manifest's version is not a semantic version: \"" + manifest.version_text + "\"");
    manifest.version = *version;
    manifest.notes = optional_text(root, "notes");
    manifest.pub_date = optional_text(root, "pub_date");

    // The key's presence alone selects the form. With an empty "platforms" object, a top-level
    // "url" is ignored and no target has a package.
    if (auto platforms = root.find("platforms"); platforms != root.end()) {
        if (!platforms->is_object())
            return fail("the release manifest's \"platforms\" is not an object");
        for (const auto& [target, entry] : platforms->items()) {
            if (!entry.is_object())
                return fail("the release manifest's platform " + target + " is not an object");
            // Every entry is checked, so one without a signature fails the whole manifest even if
            // it is for another platform.
            manifest.platforms.emplace(target, TRY(package_from(entry, "platform " + target)));
        }
    } else {
        manifest.any_platform = TRY(package_from(root, "top level"));
    }
    return manifest;
}

}  // namespace tavlo
