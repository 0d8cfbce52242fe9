/*
 * Finds a newer release through a list of endpoints and downloads its package into memory.
 * check_for_update moves to the next endpoint only when fetch_manifest fails; a manifest or a 204
 * settles the answer. download_update receives the body through two callbacks that share the
 * status, the size flag and the buffer with it by reference. Once the transport returns, it
 * examines those first, and hands the bytes back only after verify_minisign accepts them.
 */
#include "update/update_client.h"

#include <charconv>

#include "common/crypto.h"
#include "common/url.h"
#include "update/release_manifest.h"
#include "update/version_order.h"

namespace tavlo {

namespace {

std::optional<uint64_t> content_length_of(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        if (name != "content-length")
            continue;
        uint64_t length = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The whole value must be digits that fit 64 bits. "123abc" stops early and an overlong
        // number sets an error; either is treated as if the header were absent.
        if (error == std::errc() && end == value.data() + value.size())
            return length;
    }
    return std::nullopt;
}

std::string too_large_text(uint64_t max_bytes) {
    constexpr uint64_t kMiB = 1024 * 1024;
    // Whole mebibytes are shortened: 536870912 reads "512 MiB", while 1048577 stays "1048577
    // bytes".
    return "the update package is larger than " +
           (max_bytes % kMiB == 0 ? std::to_string(max_bytes / kMiB) + " MiB" : std::to_string(max_bytes) + " bytes");
}

// The manifest of one endpoint: a manifest, nothing (204), or why it could not be read.
Result<std::optional<ReleaseManifest>> fetch_manifest(HttpTransport& http, const std::string& endpoint) {
    HttpRequest request;
    request.url = endpoint;
    request.timeout = kUpdateCheckTimeout;
    request.headers = {{"accept", "application/json"}};
    auto outcome = http.send(request);
    if (auto* failure = std::get_if<HttpFailure>(&outcome))
        return fail("the release manifest could not be fetched: " + redact_urls(failure->text));
    const auto& response = std::get<HttpResponse>(outcome);
    if (response.status == 204)
        return std::optional<ReleaseManifest>();
    if (response.status != 200)
        return fail("the release manifest could not be fetched: the release host answered " +
                    std::to_string(response.status));
    return std::optional<ReleaseManifest>(TRY(parse_release_manifest(response.body)));
}

}  // namespace

Result<std::optional<AvailableUpdate>> check_for_update(HttpTransport& http, const std::vector<std::string>& endpoints,
                                                        const SemanticVersion& current, std::string_view target) {
    // Returned as it stands when the list is empty; otherwise the last endpoint's error replaces
    // it.
    std::string last_error = "no release endpoint is configured";
    for (const auto& endpoint : endpoints) {
        auto fetched = fetch_manifest(http, endpoint);
        if (!fetched) {
            last_error = fetched.error();
            continue;
        }
        if (!fetched->has_value())
            return std::optional<AvailableUpdate>();
        const ReleaseManifest& manifest = **fetched;
        auto package = manifest.package_for(target);
        // An equal or older version, or no package for the target, also ends the search without
        // asking later endpoints. With 0.2.0 running, a manifest for 0.2.0 compares as 0 and gives
        // nothing.
        if (compare_versions(manifest.version, current) <= 0 || !package)
            return std::optional<AvailableUpdate>();
        AvailableUpdate update;
        update.version = manifest.version_text;
        update.parsed_version = manifest.version;
        update.date = manifest.pub_date;
        update.body = manifest.notes;
        update.url = package->url;
        update.signature = package->signature;
        return std::optional<AvailableUpdate>(std::move(update));
    }
    return fail(last_error);
}

Result<std::string> download_update(HttpTransport& http, const AvailableUpdate& update, const MinisignPublicKey& key,
                                    const DownloadObserver& observer, uint64_t max_bytes) {
    // Decoded before the request, so a malformed signature fails without downloading anything.
    auto signature_file = base64_decode(update.signature);
    if (!signature_file)
        return fail("the update's signature is malformed: " + signature_file.error());

    HttpRequest request;
    request.url = update.url;
    request.timeout = kUpdateDownloadTimeout;
    request.headers = {{"accept", "application/octet-stream"}};
    std::string bytes;
    // Stays 0 until a response head arrives, which lets the failure branch below tell a refused
    // request from a broken connection.
    int status = 0;
    bool too_large = false;
    request.on_head = [&](int head_status, const HttpHeaders& headers) {
        status = head_status;
        if (status != 200)
            return;
        // A length equal to the limit is accepted. Without a usable length the observer gets an
        // empty optional, and the limit rests on the chunk check alone.
        auto length = content_length_of(headers);
        if (length && *length > max_bytes)
            too_large = true;
        else if (observer.started)
            observer.started(length);
    };
    request.on_body_chunk = [&](std::string_view chunk) {
        if (status != 200 || too_large)
            return false;
        // Checked before appending, so the buffer never exceeds the limit: with a limit of 10 and
        // 8 bytes held, a chunk of 2 fits and a chunk of 3 is refused. An announced length is not
        // relied on here.
        if (bytes.size() + chunk.size() > max_bytes) {
            too_large = true;
            return false;
        }
        bytes.append(chunk);
        if (observer.progress && !chunk.empty())
            observer.progress(chunk.size());
        return true;
    };
    auto outcome = http.send(request);
    // Tested before the outcome, so a body refused by the callbacks is reported with its real
    // reason whatever the transport returns for it.
    if (too_large)
        return fail(too_large_text(max_bytes));
    if (auto* failure = std::get_if<HttpFailure>(&outcome)) {
        if (status != 0 && status != 200)
            return fail("the update could not be downloaded: the release host answered " + std::to_string(status));
        return fail("the update could not be downloaded: " + redact_urls(failure->text));
    }
    if (status != 200)
        return fail("the update could not be downloaded: the release host answered " + std::to_string(status));
    // Signals that the body has arrived, not that it is accepted: the signature check comes after
    // it and can still fail.
    if (observer.finished)
        observer.finished();

    if (auto verified = verify_minisign(key, bytes, *signature_file); !verified)
        return fail("the update was refused: " + verified.error());
    return bytes;
}

}  // namespace tavlo
