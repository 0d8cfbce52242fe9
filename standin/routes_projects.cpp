// Stand-in endpoints for projects, the intake interview, company resolution (an event stream),
// monitors and the watchlist.
//
// Sample data: "projects" (array of projects with their primary entities), "monitors" (project uuid
// to monitor items), "watchlist" (array of entries).

#include <string>

#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kSampleProjects = R"json([
  {"uuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11", "name": "Northwind Logistics", "createdAt": "2026-11-02T09:14:00Z",
   "scope": "personal", "subjectKind": "company",
   "primaryEntity": {"domain": "northwind.example", "legalEntityName": "Northwind Logistics AB", "location": "Gothenburg, Sweden",
     "description": "Contract logistics and cold-chain warehousing across the Nordics.", "submittedName": "Northwind",
     "source": "intake", "confidence": "high", "interpretationNote": null, "isPublicFiler": true,
     "listing": {"status": "public", "ticker": "NWL", "exchangeMic": "XSTO", "country": "SE", "registryBacked": true}},
   "vectorStore": {"status": "ready", "desiredState": "present"}},
  {"uuid": "8c4e6a10-1d2b-4f7e-a3c9-55e0b7d2f902", "name": "Helio Grid Storage", "createdAt": "2026-12-01T15:40:00Z",
   "scope": "organization", "subjectKind": "company",
   "primaryEntity": {"domain": "heliogrid.example", "legalEntityName": "Helio Grid Storage Ltd", "location": "Leeds, United Kingdom",
     "description": "Utility-scale battery storage developer.", "submittedName": "heliogrid.example", "source": "manual",
     "confidence": null, "interpretationNote": "Added as typed", "isPublicFiler": false,
     "listing": {"status": "private", "ticker": null, "exchangeMic": null, "country": "GB", "registryBacked": false}},
   "vectorStore": {"status": "creating", "desiredState": "present"}},
  {"uuid": "e2f7b9a4-3c5d-4e6f-8a1b-9c0d1e2f3a4b", "name": "Battery recycling market", "createdAt": "2026-12-10T08:00:00Z",
   "scope": "personal", "subjectKind": "topic", "primaryEntity": null}
])json";

constexpr std::string_view kSampleMonitors = R"json({
  "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11": [
    {"uuid": "m-01", "status": "active", "recentEvents": [
      {"uuid": "ev-01", "eventDate": "2026-12-12", "content": "Northwind opened a second cold-chain hub in Malmö.",
       "confidence": "high", "reasoning": "Reported by two regional outlets and the company's press page.",
       "citations": [{"url": "https://news.example/northwind-malmo", "title": "Northwind expands south"},
                     {"url": "https://northwind.example/press/malmo", "title": null}]},
      {"uuid": "ev-02", "eventDate": "2026-12-03", "content": "Q3 report: revenue up 11% year on year.",
       "confidence": "medium", "reasoning": null, "citations": [{"url": "https://northwind.example/ir/q3", "title": "Interim report Q3"}]}]}],
  "8c4e6a10-1d2b-4f7e-a3c9-55e0b7d2f902": [{"uuid": "m-02", "status": "creating"}]
})json";

constexpr std::string_view kSampleWatchlist = R"json([
  {"uuid": "w-01", "name": "Northwind Logistics AB", "location": "Sweden", "domain": "northwind.example"},
  {"uuid": "w-02", "name": "Helio Grid Storage Ltd", "location": "United Kingdom", "domain": "heliogrid.example"}
])json";

Json sample(std::string_view text) { return Json::parse(text); }

Json* find_by(Json& list, const char* key, const std::string& value) {
    for (auto& item : list)
        if (item.is_object() && text_of(item, key) == value)
            return &item;
    return nullptr;
}

// Paging over a list with the cursor as the decimal offset of the next item.
Json page_of(const Json& list, const Json& body) {
    size_t limit = body.value("limit", 100);
    size_t offset = 0;
    if (body.contains("cursor") && body["cursor"].is_string()) {
        try {
            offset = std::stoul(body["cursor"].get<std::string>());
        } catch (...) {
            offset = 0;
        }
    }
    Json items = Json::array();
    for (size_t i = offset; i < list.size() && items.size() < limit; ++i)
        items.push_back(list[i]);
    size_t next = offset + items.size();
    return Json{{"items", items}, {"nextCursor", next < list.size() ? Json(std::to_string(next)) : Json(nullptr)}};
}

Json resolved_company(const std::string& name, const std::string& domain) {
    auto field = [](Json value, const char* source) {
        return Json{{"value", std::move(value)}, {"source", source}, {"note", nullptr}, {"warn", nullptr}};
    };
    return Json{
        {"fields",
         {{"displayName", field(name, "registry")},
          {"legalEntityName", field(name + " AB", "registry")},
          {"incorporationCountry", field("SE", "registry")},
          {"domain", field(domain, "fetched")},
          {"listingStatus", field("public", "vesk")},
          {"primaryTicker", field("NWL", "vesk")},
          {"primaryExchangeMic", field("XSTO", "vesk")},
          {"listingCountry", field("SE", "vesk")}}},
        {"registryBacked", true},
        {"description", "Contract logistics and cold-chain warehousing across the Nordics."},
        {"warnings", Json::array()},
        {"unresolved", Json::array()},
        {"secondaryListings", Json::array({{{"ticker", "NWL B"}, {"mic", "XSTO"}, {"kind", "share class"}}})},
    };
}

// The resolution stream: activity steps, then the answer. An input mentioning "ambiguous" asks the
// user to pick; one without a domain or an answer asks a question first.
Answer resolve(Standin&, const Request& request) {
    Json body = body_object(request);
    const std::string input = text_of(body, "input");
    const std::string domain = text_of(body, "domain");
    const bool has_answer = !text_of(body, "answer").empty() || !text_of(body, "selectedUuid").empty();
    Json trace = Json::array({
        {{"summary", "Reading the request"}, {"detail", "Looking for a company named \"" + input + "\""}},
        {{"summary", "Searching registers"}, {"detail", "Company registers of 38 countries"}},
        {{"summary", "Checking the web site"}, {"detail", domain.empty() ? "No domain given yet" : "Fetched " + domain}},
    });
    std::vector<std::string> blocks = {": resolution started\n\n"};
    for (const auto& step : trace)
        blocks.push_back(sse_block("activity", step));
    Json done;
    if (input.find("ambiguous") != std::string::npos && !has_answer) {
        done = {{"status", "ambiguous"},
                {"question", "Several companies match. Which one do you mean?"},
                {"candidates",
                 {{{"uuid", "cand-1"}, {"name", "Northwind Logistics AB"}, {"website", "northwind.example"},
                   {"productCategory", "Logistics"}},
                  {{"uuid", "cand-2"}, {"name", "Northwind Traders Inc"}, {"website", "northwind-traders.example"},
                   {"productCategory", "Wholesale"}}}},
                {"state", "st-ambiguous"}};
    } else if (domain.empty() && !has_answer) {
        done = {{"status", "question"},
                {"question",
                 {{"found", "A few companies carry this name."},
                  {"why", "The web site tells them apart."},
                  {"ask", "What is the company's web site?"},
                  {"shortcuts", {"northwind.example", "I don't know"}}}},
                {"state", "st-question"}};
    } else {
        done = {{"status", "resolved"}, {"candidate", resolved_company(input, domain.empty() ? "northwind.example" : domain)},
                {"state", "st-resolved"}};
    }
    done["trace"] = trace;
    blocks.push_back(sse_block("done", done));
    return event_stream(blocks, 40ms);
}

void install(Standin& s) {
    s.with_data([](Json& data) {
        data["projects"] = sample(kSampleProjects);
        data["monitors"] = sample(kSampleMonitors);
        data["watchlist"] = sample(kSampleWatchlist);
    });

    s.route(Role::Api, "POST", "/v1/projects/list", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) { return Answer::json(200, page_of(data["projects"], body)); });
    }));
    s.route(Role::Api, "POST", "/v1/projects/get", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "uuid");
        return s.with_data([&](Json& data) {
            if (Json* project = find_by(data["projects"], "uuid", uuid))
                return Answer::json(200, Json{{"project", *project}});
            return service_error(404, "NOT_FOUND", "Project not found");
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/create", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        Json project = {{"uuid", new_uuid()},
                        {"name", body.value("name", Json()).is_string() ? body["name"] : Json("Untitled project")},
                        {"createdAt", "2026-12-17T10:00:00Z"},
                        {"scope", "personal"},
                        {"subjectKind", body.value("subjectKind", Json()).is_string() ? body["subjectKind"] : Json("company")},
                        {"primaryEntity", body.value("entity", Json())},
                        {"vectorStore", {{"status", "creating"}, {"desiredState", "present"}}}};
        return s.with_data([&](Json& data) {
            data["projects"].insert(data["projects"].begin(), project);
            return Answer::json(200, Json{{"project", project}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/remove", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "uuid");
        return s.with_data([&](Json& data) {
            auto& projects = data["projects"];
            for (auto it = projects.begin(); it != projects.end(); ++it) {
                if (text_of(*it, "uuid") == uuid) {
                    projects.erase(it);
                    return Answer{.status = 204};
                }
            }
            return service_error(404, "NOT_FOUND", "Project not found");
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/monitors/list", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "uuid");
        return s.with_data([&](Json& data) {
            return Answer::json(200, Json{{"items", data["monitors"].value(uuid, Json::array())}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/intake", authorized([](Standin&, const Request& request) {
        Json body = body_object(request);
        Json transcript = body.value("transcript", Json::array());
        transcript.push_back("user: " + text_of(body, "message"));
        if (transcript.size() < 2) {
            transcript.push_back("assistant: Which company is this about, and what do you want to learn?");
            return Answer::json(200, Json{{"kind", "question"},
                                          {"text", "Which company is this about, and what do you want to learn?"},
                                          {"transcript", transcript}});
        }
        return Answer::json(
            200, Json{{"kind", "plan"},
                      {"text", "Here is a plan."},
                      {"transcript", transcript},
                      {"subjectKind", "company"},
                      {"subjectName", "Northwind Logistics"},
                      {"subjectDomain", "northwind.example"},
                      {"projectTitle", "Northwind Logistics"},
                      {"rationale", "A listed Nordic logistics company: start with the company profile and its peers."},
                      {"recommendations",
                       {{{"sku", "company-profile"}, {"name", "Company profile"}, {"why", "The basics first."},
                         {"prefill", {{"focus", "Business model and recent results"}}}, {"fromCents", 4900},
                         {"type", "research"}, {"variablePrice", false}, {"orderable", true}, {"blockedReason", nullptr}},
                        {{"sku", "peer-comparison"}, {"name", "Peer comparison"}, {"why", ""}, {"prefill", Json::object()},
                         {"fromCents", 9900}, {"type", "research"}, {"variablePrice", true}, {"orderable", true},
                         {"blockedReason", nullptr}}}}});
    }));
    s.route(Role::Api, "POST", "/v1/entities/resolve", authorized(resolve));

    s.route(Role::Api, "POST", "/v1/watchlist/list", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) { return Answer::json(200, page_of(data["watchlist"], body)); });
    }));
    s.route(Role::Api, "POST", "/v1/watchlist/get", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "uuid");
        return s.with_data([&](Json& data) {
            if (Json* entry = find_by(data["watchlist"], "uuid", uuid))
                return Answer::json(200, Json{{"item", *entry}});
            return service_error(404, "NOT_FOUND", "Watchlist entry not found");
        });
    }));
    s.route(Role::Api, "POST", "/v1/watchlist/add", authorized([](Standin& s, const Request& request) {
        Json entry = body_object(request);
        if (text_of(entry, "name").empty())
            return service_error(400, "BAD_REQUEST", "A watchlist entry needs a name");
        entry["uuid"] = new_uuid();
        return s.with_data([&](Json& data) {
            data["watchlist"].push_back(entry);
            return Answer::json(200, Json{{"item", entry}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/watchlist/remove", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "uuid");
        return s.with_data([&](Json& data) {
            auto& list = data["watchlist"];
            for (auto it = list.begin(); it != list.end(); ++it)
                if (text_of(*it, "uuid") == uuid) {
                    list.erase(it);
                    break;
                }
            return Answer::json(200, Json{{"removed", true}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/watchlist/resolve", authorized([](Standin&, const Request& request) {
        Json body = body_object(request);
        return Answer::json(200, Json{{"matches",
                                       {{{"name", text_of(body, "name")},
                                         {"location", body.value("location", Json())},
                                         {"domain", "northwind.example"},
                                         {"confidence", "high"}}}}});
    }));
}

TAVLO_STANDIN_ROUTES(projects, install);

}  // namespace
}  // namespace tavlo::standin
