// The release host: the update manifest and the signed packages of published releases.

#include <fstream>
#include <sstream>

#include "common/crypto.h"
#include "standin/release.h"

namespace tavlo::standin {

namespace {

// ok tells only whether the file opened: an empty file gives "" with ok true, one that cannot be
// opened gives "" with ok false. Binary mode keeps the archive's bytes unchanged.
std::string read_file(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Has to keep the shape of the download route's pattern in install, or the manifest would name a
// path that no route answers.
std::string package_path(const std::string& version) { return "/download/tavlo-" + version + "-linux-x86_64.tar.gz"; }

void install(Standin& s) {
    // Null means nothing is published: the manifest answers 204 and downloads answer 404 until
    // publish_release replaces it.
    s.with_data([](Json& data) { data["release"] = nullptr; });

    s.route(Role::Release, "GET", "/latest.json", [](Standin& standin, const Request&) {
        return standin.with_data([&](Json& data) {
            const Json& release = data["release"];
            if (release.is_null())
                return Answer{.status = 204};
            std::string version = release["version"];
            // The signature goes out in its stored base64 form, unlike the package, which the
            // download route decodes first.
            Json manifest = {
                {"version", version},
                {"notes", release["notes"]},
                {"pub_date", "2026-12-01T09:00:00Z"},
                {"platforms",
                 {{release["platform"].get<std::string>(),
                   {{"url", release_package_url(standin, version)}, {"signature", release["signature"]}}}}},
            };
            return Answer::json(200, manifest);
        });
    });

    // The group captures the version. One release is held at a time, so once 1.4.0 replaces 1.3.0,
    // a request for 1.3.0 gets 404.
    s.route(Role::Release, "GET", R"(/download/tavlo-(.+)-linux-x86_64\.tar\.gz)", [](Standin& standin, const Request& request) {
        return standin.with_data([&](Json& data) {
            const Json& release = data["release"];
            if (release.is_null() || release["version"] != request.captures.at(0))
                return Answer::text(404, "no such package");
            auto bytes = base64_decode(release["package"].get<std::string>());
            return Answer{.status = 200,
                          .headers = {{"Content-Type", "application/gzip"}},
                          .body = bytes ? *bytes : std::string()};
        });
    });
}

TAVLO_STANDIN_ROUTES(release, install);

}  // namespace

std::string release_package_url(const Standin& standin, const std::string& version) {
    return standin.base_url(Role::Release) + package_path(version);
}

void publish_release(Standin& standin, Release release) {
    standin.with_data([&](Json& data) {
        // Bytes travel base64-encoded: the sample data is JSON, whose strings are text.
        data["release"] = Json{{"version", release.version},
                               {"notes", release.notes},
                               {"platform", release.platform},
                               {"package", base64_encode(release.package)},
                               {"signature", base64_encode(release.signature_file)}};
    });
}

// Publishes only after the three required files have been read, so a failure leaves the earlier
// release in place.
Result<void> publish_release_folder(Standin& standin, const std::string& folder) {
    bool ok = false;
    Release release;
    release.version = read_file(folder + "/version", ok);
    // Trailing line ends would otherwise end up in the package URL: "1.4.0 \n" loses the newline,
    // then the space.
    while (!release.version.empty() && (release.version.back() == '\n' || release.version.back() == ' '))
        release.version.pop_back();
    // ok still holds the result of the version read; the next read_file overwrites it, so the
    // check belongs here.
    if (!ok || release.version.empty())
        return fail("stand-in: " + folder + "/version is missing");
    release.package = read_file(folder + "/package.tar.gz", ok);
    if (!ok)
        return fail("stand-in: " + folder + "/package.tar.gz is missing");
    release.signature_file = read_file(folder + "/package.tar.gz.minisig", ok);
    if (!ok)
        return fail("stand-in: " + folder + "/package.tar.gz.minisig is missing");
    // ok goes unchecked because notes are optional: a missing file leaves them empty. The platform
    // is not read from the folder either.
    release.notes = read_file(folder + "/notes", ok);
    publish_release(standin, std::move(release));
    return {};
}

}  // namespace tavlo::standin
