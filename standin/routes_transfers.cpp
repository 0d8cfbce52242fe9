// Stand-in endpoints for file transfers: pre-signed upload and download links, document finalising,
// exports, the object store behind the links, and a few small web pages for link previews.
//
// Sample data: "documents" (array, shared with the workspace routes) gets a document per finalised
// upload; "transfers" keeps the links handed out and the stored objects (bytes in Base64).

#include <string>

#include "common/crypto.h"
#include "common/form_encoding.h"
#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

constexpr std::string_view kSignatureParam = "X-Tavlo-Signature";

std::string new_token() { return hex_encode(random_bytes(12)); }

std::string query_value(const Request& request, std::string_view name) {
    for (const auto& [key, value] : form_decode(request.query))
        if (key == name)
            return value;
    return {};
}

std::string json_text(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return {};
    return object[key].get<std::string>();
}

Answer bad_request(std::string why) { return Answer::json(400, Json{{"error", std::move(why)}}); }

// A pre-signed link: an id naming the object and a signature that only this stand-in knows. The
// links handed out are kept under `table` as id -> {key, token}; ids count up from 1 per table, so a
// test can script an answer for, say, the second upload ("/uploads/2").
std::string sign_link(Standin& s, Json& data, const char* table, std::string_view prefix, const std::string& key) {
    const std::string id = std::to_string(data["transfers"][table].size() + 1);
    const std::string token = new_token();
    data["transfers"][table][id] = {{"key", key}, {"token", token}};
    return s.base_url(Role::Objects) + std::string(prefix) + id + "?" + std::string(kSignatureParam) + "=" + token;
}

// The object key and signature of a link handed out earlier (both empty for an unknown id).
std::pair<std::string, std::string> link_of(Standin& s, const char* table, const std::string& id) {
    return s.with_data([&](Json& data) {
        const Json link = data["transfers"][table].value(id, Json::object());
        return std::pair{json_text(link, "key"), json_text(link, "token")};
    });
}

// The object store refuses a request that also carries a bearer token, as real stores do when two
// authentication mechanisms meet, and one whose signature does not match the link it was given.
std::optional<Answer> refuse_object_request(const Request& request, const std::string& expected_token) {
    if (request.header("authorization"))
        return Answer::text(400, "<Error><Code>InvalidArgument</Code></Error>", "application/xml");
    if (expected_token.empty() || query_value(request, kSignatureParam) != expected_token)
        return Answer::text(403, "<Error><Code>SignatureDoesNotMatch</Code></Error>", "application/xml");
    return std::nullopt;
}

Answer upload_url(Standin& s, const Request& request) {
    auto body = parse_json(request.body);
    if (!body.ok() || !body->is_object())
        return bad_request("body must be a JSON object");
    const std::string project = json_text(*body, "projectUuid");
    const std::string name = json_text((*body)["file"], "name");
    if (project.empty() || name.empty())
        return bad_request("projectUuid and file.name are required");
    const std::string key = "projects/" + project + "/documents/" + new_token();
    const std::string link = s.with_data([&](Json& data) { return sign_link(s, data, "uploads", "/uploads/", key); });
    return Answer::json(200, Json{{"uploadUrl", link}, {"s3Key", key}});
}

Answer put_upload(Standin& s, const Request& request) {
    const auto [key, token] = link_of(s, "uploads", request.captures.at(0));
    if (auto refusal = refuse_object_request(request, token))
        return *refusal;
    s.with_data([&](Json& data) {
        data["transfers"]["objects"][key] = {{"type", request.header("content-type").value_or("")},
                                             {"base64", base64_encode(request.body)}};
    });
    Answer stored = Answer::text(200, "");
    stored.delay_before_head = std::chrono::milliseconds(600);  // an object store is not instant
    return stored;
}

Answer finalize(Standin& s, const Request& request) {
    auto body = parse_json(request.body);
    if (!body.ok() || !body->is_object())
        return bad_request("body must be a JSON object");
    const std::string project = json_text(*body, "projectUuid");
    const std::string key = json_text(*body, "s3Key");
    const Json file = body->contains("file") ? (*body)["file"] : Json::object();
    return s.with_data([&](Json& data) {
        if (!data["transfers"]["objects"].contains(key))
            return Answer::json(404, Json{{"error", "no uploaded object under this key"}});
        const int number = data["transfers"]["next_document"].get<int>();
        data["transfers"]["next_document"] = number + 1;
        const Json size = file.contains("size") && file["size"].is_number() ? file["size"] : Json(0);
        // Summarised a few seconds after the upload, then a while in the search index's queue.
        const int64_t now = now_ms();
        Json document = {{"cuid", "cdoc" + std::to_string(number) + "standin"},
                         {"projectUuid", project},
                         {"name", json_text(file, "name")},
                         {"mimeType", json_text(file, "type")},
                         {"size", size},
                         {"fileSize", size},
                         {"s3Key", key},
                         {"status", "processing"},
                         {"processingStatus", "in_progress"},
                         {"uploadedBy", "demo@tavlo.example"},
                         {"createdAt", iso_at(now)},
                         {"_summarizedAt", now + 6'000},
                         {"_indexedAt", now + 45'000}};
        if (!data["documents"].is_array())
            data["documents"] = Json::array();
        data["documents"].push_back(document);
        return Answer::json(200, Json{{"document", public_view(document)}});
    });
}

Answer download_url(Standin& s, const Request& request) {
    auto body = parse_json(request.body);
    if (!body.ok() || !body->is_object())
        return bad_request("body must be a JSON object");
    const std::string cuid = json_text(*body, "cuid");
    return s.with_data([&](Json& data) {
        for (const auto& document : data["documents"]) {
            if (json_text(document, "cuid") != cuid)
                continue;
            const std::string link = sign_link(s, data, "downloads", "/objects/", json_text(document, "s3Key"));
            return Answer::json(200, Json{{"url", link}});
        }
        return Answer::json(404, Json{{"error", "document not found"}});
    });
}

Answer get_object(Standin& s, const Request& request) {
    const auto [key, token] = link_of(s, "downloads", request.captures.at(0));
    const Json object = s.with_data([&](Json& data) { return data["transfers"]["objects"].value(key, Json()); });
    if (auto refusal = refuse_object_request(request, token))
        return *refusal;
    if (!object.is_object())
        return Answer::text(404, "<Error><Code>NoSuchKey</Code></Error>", "application/xml");
    auto bytes = base64_decode(json_text(object, "base64"));
    return Answer::text(200, bytes.ok() ? *bytes : std::string(), json_text(object, "type"));
}

// Exports answer a tiny file of the asked format in Base64 with a name that names the subject.
Answer export_answer(const Request& request, std::string_view subject) {
    auto body = parse_json(request.body);
    if (!body.ok() || !body->is_object())
        return bad_request("body must be a JSON object");
    const std::string format = json_text(*body, "format");
    if (format != "pdf" && format != "docx")
        return bad_request("format must be pdf or docx");
    const std::string content = format == "pdf" ? "%PDF-1.4\n% stand-in export of " + std::string(subject) + "\n%%EOF\n"
                                                : "PK\x03\x04 stand-in export of " + std::string(subject);
    return Answer::json(200, Json{{"base64", base64_encode(content)},
                                  {"filename", std::string(subject) + "." + format}});
}

// Web pages for link previews; hits(Role::Site, path) counts how often each was fetched.
constexpr std::string_view kArticlePage = R"(<!doctype html>
<html><head>
<title>Fallback title</title>
<meta name="twitter:title" content="Twitter title">
<meta property="og:title" content="Acme &amp; Sons report record quarter">
<meta property="og:description" content="  Revenue rose 12% on strong demand.  ">
<meta property="og:site_name" content="Example News">
</head><body><p>Article text.</p></body></html>
)";

constexpr std::string_view kTitleOnlyPage = R"(<!DOCTYPE html>
<HTML><HEAD><TITLE> Plain &lt;Title&gt; Page </TITLE></HEAD><BODY>No metadata here.</BODY></HTML>
)";

constexpr std::string_view kSiteNameOnlyPage = R"(<html><head>
<meta property='og:site_name' content='Only A Site Name'>
</head><body></body></html>
)";

void install(Standin& s) {
    s.with_data([](Json& data) {
        if (!data.contains("documents"))
            data["documents"] = Json::array();
        data["transfers"] = {{"uploads", Json::object()},
                             {"downloads", Json::object()},
                             {"objects", Json::object()},
                             {"next_document", 1}};
    });
    s.route(Role::Api, "POST", "/v1/documents/upload-url", upload_url);
    s.route(Role::Api, "POST", "/v1/documents/finalize", finalize);
    s.route(Role::Api, "POST", "/v1/documents/url", download_url);
    s.route(Role::Objects, "PUT", "/uploads/([0-9]+)", put_upload);
    s.route(Role::Objects, "GET", "/objects/([0-9]+)", get_object);
    s.route(Role::Api, "POST", "/v1/projects/export", [](Standin&, const Request& r) { return export_answer(r, "Research Export"); });
    s.route(Role::Api, "POST", "/v1/projects/report/export", [](Standin&, const Request& r) { return export_answer(r, "Report"); });
    s.route(Role::Api, "POST", "/v1/artifacts/export", [](Standin&, const Request& r) { return export_answer(r, "Document"); });
    s.route(Role::Site, "GET", "/articles/acme-record-quarter",
            [](Standin&, const Request&) { return Answer::text(200, std::string(kArticlePage), "text/html; charset=utf-8"); });
    s.route(Role::Site, "GET", "/articles/plain",
            [](Standin&, const Request&) { return Answer::text(200, std::string(kTitleOnlyPage), "text/html"); });
    s.route(Role::Site, "GET", "/articles/site-name-only",
            [](Standin&, const Request&) { return Answer::text(200, std::string(kSiteNameOnlyPage), "text/html"); });
    s.route(Role::Site, "GET", "/articles/moved",
            [](Standin& standin, const Request&) { return Answer::redirect(302, standin.base_url(Role::Site) + "/articles/plain"); });
}

TAVLO_STANDIN_ROUTES(transfers, install);

}  // namespace
}  // namespace tavlo::standin
