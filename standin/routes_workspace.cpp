// Stand-in endpoints for the project workspace: the chat (an event stream) and its history, the
// uploaded documents, artifact templates, artifacts, briefing and generation (an event stream).
//
// Sample data: "chat" (project uuid to turns), "documents" (array shared with the transfer routes,
// each with its "projectUuid"), "artifactTemplates", "artifacts" (array, each with "projectUuid"),
// "briefings" (artifact cuid to briefing turns).

#include <string>

#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

using namespace std::chrono_literals;


constexpr std::string_view kSampleChat = R"json({
  "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11": [
    {"cuid": "t-1", "role": "user", "content": "How fast is Northwind growing?", "citations": [], "errorMessage": null,
     "createdAt": "2026-12-12T10:00:00Z", "recommendedProducts": [], "suggestedDocument": null, "model": null, "retrievedCount": null},
    {"cuid": "t-2", "role": "assistant",
     "content": "Revenue grew **11%** year on year in Q3 [1], helped by the new cold-chain hub [2].",
     "citations": [
       {"documentCuid": "doc-q3", "title": "Interim report Q3", "citedText": "Net sales increased by 11% to SEK 2.1bn."},
       {"documentCuid": null, "title": "Company profile", "citedText": "A second cold-chain hub opened in Malmö."}],
     "errorMessage": null, "createdAt": "2026-12-12T10:00:09Z",
     "recommendedProducts": [{"sku": "peer-comparison", "name": "Peer comparison", "focus": "Growth against Nordic peers"}],
     "suggestedDocument": {"templateSku": "investment-memo", "templateName": "Investment memo", "context": "Growth story for the committee"},
     "model": "tavlo-chat-3", "retrievedCount": 6}
  ]
})json";

constexpr std::string_view kSampleDocuments = R"json([
  {"cuid": "doc-q3", "projectUuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11", "name": "northwind-q3-2026.pdf",
   "displayName": "Interim report Q3 2026", "status": "ready", "processingStatus": "completed",
   "indexedAt": "2026-12-01T12:03:00Z", "createdAt": "2026-12-01T12:00:00Z", "uploadedBy": "demo@tavlo.example",
   "fileSize": 1843200, "mimeType": "application/pdf",
   "summary": "## Interim report Q3\n\n- Net sales SEK 2.1bn (+11%).\n- EBIT margin 6.4%.\n- Malmö hub opened in October."},
  {"cuid": "doc-deck", "projectUuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11", "name": "capital-markets-day.pptx",
   "status": "ready", "processingStatus": "in_progress", "createdAt": "2026-12-16T08:30:00Z",
   "uploadedBy": "demo@tavlo.example", "fileSize": 5242880,
   "mimeType": "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
  {"cuid": "doc-bad", "projectUuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11", "name": "scan.tiff", "status": "error",
   "processingStatus": "failed", "processingError": "The file holds no readable text.", "createdAt": "2026-12-15T09:00:00Z",
   "fileSize": 912000, "mimeType": "image/tiff"}
])json";

constexpr std::string_view kSampleTemplates = R"json([
  {"cuid": "tpl-memo", "sku": "investment-memo", "name": "Investment memo",
   "description": "A committee-ready memo: thesis, business, numbers, risks.",
   "sections": [{"key": "thesis", "title": "Thesis"}, {"key": "business", "title": "The business"},
                {"key": "financials", "title": "Financials"}, {"key": "risks", "title": "Risks"}]},
  {"cuid": "tpl-brief", "sku": "one-pager", "name": "One-pager", "description": null,
   "sections": [{"key": "overview", "title": "Overview"}, {"key": "outlook", "title": "Outlook"}]}
])json";

constexpr std::string_view kSampleArtifacts = R"json([
  {"cuid": "art-memo-1", "projectUuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11", "templateCuid": "tpl-memo",
   "title": "Northwind investment memo", "status": "partial", "failureReason": null, "generatedAt": "2026-12-14T16:20:00Z",
   "markdown": "# Northwind investment memo\n\n## Thesis\n\nSteady growth with a cold-chain kicker.\n\n## Risks\n\n_Not written._",
   "showCitations": true,
   "sections": [
     {"key": "thesis", "title": "Thesis", "status": "done", "markdown": "Steady growth with a cold-chain kicker.",
      "errorMessage": null, "gapNote": null, "citations": [{"title": "Interim report Q3"}]},
     {"key": "business", "title": "The business", "status": "thin", "markdown": "Fourteen warehouses in four countries.",
      "errorMessage": null, "gapNote": "coverage_low", "citations": [{"title": "Company profile"}]},
     {"key": "financials", "title": "Financials", "status": "done", "markdown": "Net sales SEK 2.1bn in Q3 (+11%).",
      "errorMessage": null, "gapNote": null, "citations": []},
     {"key": "risks", "title": "Risks", "status": "failed", "markdown": null,
      "errorMessage": "The writer timed out.", "gapNote": null, "citations": []}]}
])json";

Json sample(std::string_view text) { return Json::parse(text); }

// Words of a reply, sent as separate deltas so the page shows it growing.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t space = text.find(' ', start);
        size_t end = space == std::string::npos ? text.size() : space + 1;
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

Answer chat(Standin& s, const Request& request) {
    Json body = body_object(request);
    const std::string project_uuid = text_of(body, "projectUuid");
    const std::string message = text_of(body, "message");
    if (message.empty())
        return service_error(400, "BAD_REQUEST", "The message is empty");
    const std::string answer =
        "Northwind's revenue grew 11% in Q3 [1]. Margins held at 6.4% despite the Malmö opening [2]. Café-style summary: steady.";
    Json citations = Json::array({
        {{"documentCuid", "doc-q3"}, {"title", "Interim report Q3"}, {"citedText", "Net sales increased by 11% to SEK 2.1bn."}},
        {{"documentCuid", nullptr}, {"title", "Company profile"}, {"citedText", "EBIT margin 6.4% in the quarter."}},
    });
    std::vector<std::string> blocks = {": answer started\n\n",
                                       sse_block("retrieval", Json{{"passages", 6}, {"documents", 2}})};
    for (const auto& word : words_of(answer))
        blocks.push_back(sse_block("delta", Json{{"text", word}}));
    for (const auto& citation : citations)
        blocks.push_back(sse_block("citation", Json{{"citation", citation}}));
    Json user_turn = {{"cuid", new_cuid()}, {"role", "user"}, {"content", message}, {"citations", Json::array()},
                      {"errorMessage", nullptr}, {"createdAt", "2026-12-17T10:00:00Z"},
                      {"recommendedProducts", Json::array()}, {"suggestedDocument", nullptr},
                      {"model", nullptr}, {"retrievedCount", nullptr}};
    Json turn = {{"cuid", new_cuid()}, {"role", "assistant"}, {"content", answer}, {"citations", citations},
                 {"errorMessage", nullptr}, {"createdAt", "2026-12-17T10:00:05Z"},
                 {"recommendedProducts", Json::array()}, {"suggestedDocument", nullptr},
                 {"model", "tavlo-chat-3"}, {"retrievedCount", 6}};
    s.with_data([&](Json& data) {
        data["chat"][project_uuid].push_back(user_turn);
        data["chat"][project_uuid].push_back(turn);
    });
    blocks.push_back(sse_block("done", Json{{"turn", turn}}));
    return event_stream(blocks, 25ms);
}

Json* find_artifact(Json& data, const std::string& project_uuid, const std::string& cuid) {
    for (auto& artifact : data["artifacts"])
        if (text_of(artifact, "cuid") == cuid && text_of(artifact, "projectUuid") == project_uuid)
            return &artifact;
    return nullptr;
}

Answer artifact_not_found() { return service_error(404, "NOT_FOUND", "Artifact not found"); }

// Runs an action on the artifact named by {"projectUuid", "cuid"}.
template <typename F>
Handler on_artifact(F action) {
    return authorized([action](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            Json* artifact = find_artifact(data, text_of(body, "projectUuid"), text_of(body, "cuid"));
            if (!artifact)
                return artifact_not_found();
            return action(data, *artifact, body);
        });
    });
}

// Writes every section that is not done yet, streaming "section", "delta" and "section-done" events.
Answer generate(Standin& s, const Request& request) {
    Json body = body_object(request);
    std::vector<std::string> blocks;
    Json result = s.with_data([&](Json& data) -> Json {
        Json* artifact = find_artifact(data, text_of(body, "projectUuid"), text_of(body, "cuid"));
        if (!artifact)
            return nullptr;
        std::string markdown = "# " + text_of(*artifact, "title") + "\n";
        for (auto& section : (*artifact)["sections"]) {
            const std::string key = text_of(section, "key");
            if (section["status"] != "done" && section["status"] != "thin") {
                blocks.push_back(sse_block("section", Json{{"key", key}, {"title", section["title"]}}));
                std::string text = "The " + text_of(section, "title") + " section, written by the stand-in.";
                for (const auto& word : words_of(text))
                    blocks.push_back(sse_block("delta", Json{{"key", key}, {"markdown", word}}));
                blocks.push_back(sse_block("section-done", Json{{"key", key}}));
                section["status"] = "done";
                section["markdown"] = text;
                section["errorMessage"] = nullptr;
            }
            markdown += "\n## " + text_of(section, "title") + "\n\n" +
                        (section["markdown"].is_string() ? section["markdown"].get<std::string>() : "") + "\n";
        }
        (*artifact)["status"] = "complete";
        (*artifact)["markdown"] = markdown;
        (*artifact)["generatedAt"] = "2026-12-17T10:05:00Z";
        return Json{{"artifact", {{"cuid", (*artifact)["cuid"]}, {"status", "complete"}}}};
    });
    if (result.is_null())
        return artifact_not_found();
    blocks.push_back(sse_block("done", result));
    return event_stream(blocks, 25ms);
}

void install(Standin& s) {
    s.with_data([](Json& data) {
        data["chat"] = sample(kSampleChat);
        if (!data["documents"].is_array())
            data["documents"] = Json::array();
        for (const auto& document : sample(kSampleDocuments))
            data["documents"].push_back(document);
        data["artifactTemplates"] = sample(kSampleTemplates);
        data["artifacts"] = sample(kSampleArtifacts);
        data["briefings"] = Json{
            {"art-memo-1",
             {{{"cuid", "b-1"}, {"role", "assistant"}, {"content", "Who is the memo for, and what should it decide?"},
               {"createdAt", "2026-12-14T16:00:00Z"}},
              {{"cuid", "b-2"}, {"role", "user"}, {"content", "The investment committee; whether to build a position."},
               {"createdAt", "2026-12-14T16:01:00Z"}}}}};
    });

    s.route(Role::Api, "POST", "/v1/projects/chat", authorized(chat));
    s.route(Role::Api, "POST", "/v1/projects/chat/history", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "projectUuid");
        return s.with_data([&](Json& data) { return Answer::json(200, Json{{"turns", data["chat"].value(uuid, Json::array())}}); });
    }));

    s.route(Role::Api, "POST", "/v1/documents/list", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            Json documents = Json::array();
            size_t limit = body.value("limit", 200);
            for (const auto& document : data["documents"]) {
                if (text_of(document, "projectUuid") != text_of(body, "projectUuid") || documents.size() >= limit)
                    continue;
                Json listed = document;
                listed.erase("summary");
                documents.push_back(listed);
            }
            return Answer::json(200, Json{{"documents", documents}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/documents/get", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            for (const auto& document : data["documents"])
                if (text_of(document, "cuid") == text_of(body, "cuid") &&
                    text_of(document, "projectUuid") == text_of(body, "projectUuid"))
                    return Answer::json(200, Json{{"document", document}});
            return service_error(404, "NOT_FOUND", "Document not found");
        });
    }));
    s.route(Role::Api, "POST", "/v1/documents/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            auto& documents = data["documents"];
            for (auto it = documents.begin(); it != documents.end(); ++it)
                if (text_of(*it, "cuid") == text_of(body, "cuid")) {
                    documents.erase(it);
                    return Answer::json(200, Json{{"removed", true}});
                }
            return service_error(404, "NOT_FOUND", "Document not found");
        });
    }));

    s.route(Role::Api, "POST", "/v1/artifacts/templates", authorized([](Standin& s, const Request&) {
        return s.with_data([](Json& data) { return Answer::json(200, Json{{"templates", data["artifactTemplates"]}}); });
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/list", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "projectUuid");
        return s.with_data([&](Json& data) {
            Json artifacts = Json::array();
            for (const auto& artifact : data["artifacts"])
                if (text_of(artifact, "projectUuid") == uuid)
                    artifacts.push_back(artifact);
            return Answer::json(200, Json{{"artifacts", artifacts}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/get",
            on_artifact([](Json&, Json& artifact, const Json&) { return Answer::json(200, Json{{"artifact", artifact}}); }));
    s.route(Role::Api, "POST", "/v1/artifacts/create", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            for (const auto& tpl : data["artifactTemplates"]) {
                if (text_of(tpl, "cuid") != text_of(body, "templateCuid"))
                    continue;
                Json sections = Json::array();
                for (const auto& section : tpl["sections"])
                    sections.push_back({{"key", section["key"]}, {"title", section["title"]}, {"status", "pending"},
                                        {"markdown", nullptr}, {"errorMessage", nullptr}, {"gapNote", nullptr},
                                        {"citations", Json::array()}});
                Json artifact = {{"cuid", new_cuid()}, {"projectUuid", text_of(body, "projectUuid")},
                                 {"templateCuid", tpl["cuid"]},
                                 {"title", body.contains("title") ? body["title"] : tpl["name"]},
                                 {"status", "draft"}, {"failureReason", nullptr}, {"generatedAt", nullptr},
                                 {"markdown", nullptr}, {"showCitations", true}, {"sections", sections}};
                data["artifacts"].push_back(artifact);
                return Answer::json(200, Json{{"artifact", artifact}});
            }
            return service_error(404, "NOT_FOUND", "Template not found");
        });
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/rename", on_artifact([](Json&, Json& artifact, const Json& body) {
        artifact["title"] = body.value("title", "");
        return Answer::json(200, Json{{"artifact", artifact}});
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            auto& artifacts = data["artifacts"];
            for (auto it = artifacts.begin(); it != artifacts.end(); ++it)
                if (text_of(*it, "cuid") == text_of(body, "cuid")) {
                    artifacts.erase(it);
                    return Answer::json(200, Json{{"removed", true}});
                }
            return artifact_not_found();
        });
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/brief", on_artifact([](Json& data, Json& artifact, const Json& body) {
        auto& turns = data["briefings"][text_of(artifact, "cuid")];
        turns.push_back({{"cuid", new_cuid()}, {"role", "user"}, {"content", text_of(body, "message")},
                         {"createdAt", "2026-12-17T10:00:00Z"}});
        turns.push_back({{"cuid", new_cuid()}, {"role", "assistant"},
                         {"content", "Thanks. I have enough to write it; a **peer comparison** would sharpen the risks."},
                         {"createdAt", "2026-12-17T10:00:04Z"}});
        artifact["status"] = "briefing";
        Json sections = Json::array();
        for (const auto& section : artifact["sections"])
            sections.push_back({{"key", section["key"]}, {"title", section["title"]}});
        return Answer::json(200, Json{{"complete", true}, {"sections", sections},
                                      {"suggestions",
                                       {{{"sku", "peer-comparison"}, {"name", "Peer comparison"},
                                         {"why", "The risks section has no peer data."}, {"orderable", true},
                                         {"blockedReason", nullptr}}}}});
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/brief/history", on_artifact([](Json& data, Json& artifact, const Json&) {
        return Answer::json(200, Json{{"turns", data["briefings"].value(text_of(artifact, "cuid"), Json::array())},
                                      {"opener", "What should this document help you decide?"}});
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/generate", authorized(generate));
}

TAVLO_STANDIN_ROUTES(workspace, install);

}  // namespace
}  // namespace tavlo::standin
