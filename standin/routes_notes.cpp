// Stand-in endpoints for notes and the daily brief.
//
// Sample data: "notes" (array), "briefs" (array of stories by desk), "briefsRead" (titles marked read).

#include <string>

#include "common/form_encoding.h"
#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

constexpr std::string_view kSampleNotes = R"json([
  {"cuid": "note-1", "body": "Ask IR about the Malmö hub's utilisation.", "source": "chat", "sourceLabel": "Northwind Logistics",
   "selectedText": "helped by the new cold-chain hub", "projectUuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11",
   "projectName": "Northwind Logistics", "createdAt": "2026-12-12T10:03:00Z"},
  {"cuid": "note-2", "body": "Fjord Freight is the cleanest comparable.", "source": "report", "sourceLabel": "Fjord Freight ASA",
   "selectedText": null, "projectUuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11", "projectName": "Northwind Logistics",
   "createdAt": "2026-12-13T14:20:00Z"}
])json";

constexpr std::string_view kSampleBriefs = R"json([
  {"title": "Nordic freight volumes rise for a third month", "category": "logistics", "categoryLabel": "Logistics",
   "date": "2026-12-17", "excerpt": "Road freight across the region grew 4% in November.",
   "body": "## Freight volumes\n\nRoad freight grew **4%** in November, led by cold-chain goods.", "url": "https://news.example/freight-nov"},
  {"title": "Grid batteries win capacity auction", "category": "energy", "categoryLabel": "Energy",
   "date": "2026-12-17", "excerpt": "Storage took a record share of the UK auction.",
   "body": "Battery storage took 31% of the capacity awarded.", "url": "https://news.example/capacity"},
  {"title": null, "category": "energy", "categoryLabel": "Energy", "date": "2026-12-16",
   "excerpt": "A short wire item without a headline.", "body": null, "url": null},
  {"title": "Rate decision preview", "category": "markets", "categoryLabel": "Markets", "date": "2026-12-16",
   "excerpt": "Economists expect a hold.", "body": "Most economists expect rates to stay on hold.", "url": "https://news.example/rates"}
])json";

Json* find_note(Json& data, const std::string& cuid) {
    for (auto& note : data["notes"])
        if (text_of(note, "cuid") == cuid)
            return &note;
    return nullptr;
}

void install(Standin& s) {
    s.with_data([](Json& data) {
        data["notes"] = Json::parse(kSampleNotes);
        data["briefs"] = Json::parse(kSampleBriefs);
        data["briefsRead"] = Json::array();
    });

    s.route(Role::Api, "POST", "/v1/notes/list", authorized([](Standin& s, const Request&) {
        return s.with_data([](Json& data) { return Answer::json(200, Json{{"notes", data["notes"]}}); });
    }));
    s.route(Role::Api, "POST", "/v1/notes/create", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        if (text_of(body, "body").empty())
            return service_error(400, "BAD_REQUEST", "A note needs a body");
        return s.with_data([&](Json& data) {
            std::string project_name;
            for (const auto& project : data["projects"])
                if (text_of(project, "uuid") == text_of(body, "projectUuid"))
                    project_name = text_of(project, "name");
            Json note = {{"cuid", new_cuid()}, {"body", body["body"]}, {"source", body.value("source", Json())},
                         {"sourceLabel", body.value("sourceLabel", Json())},
                         {"selectedText", body.value("selectedText", Json())},
                         {"projectUuid", body.value("projectUuid", Json())}, {"projectName", project_name},
                         {"createdAt", "2026-12-17T10:00:00Z"}};
            data["notes"].insert(data["notes"].begin(), note);
            return Answer::json(200, Json{{"note", note}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/notes/update", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            Json* note = find_note(data, text_of(body, "cuid"));
            if (!note)
                return service_error(404, "NOT_FOUND", "Note not found");
            (*note)["body"] = body.value("body", "");
            return Answer::json(200, Json{{"note", *note}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/notes/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            auto& notes = data["notes"];
            for (auto it = notes.begin(); it != notes.end(); ++it)
                if (text_of(*it, "cuid") == text_of(body, "cuid")) {
                    notes.erase(it);
                    return Answer{.status = 204};
                }
            return service_error(404, "NOT_FOUND", "Note not found");
        });
    }));
    s.route(Role::Api, "GET", "/v1/briefs", authorized([](Standin& s, const Request& request) {
        size_t limit = 50;
        for (const auto& [key, value] : form_decode(request.query))
            if (key == "limit") {
                try {
                    limit = std::stoul(value);
                } catch (...) {
                    return service_error(400, "BAD_REQUEST", "limit must be a number");
                }
            }
        return s.with_data([&](Json& data) {
            Json items = Json::array();
            for (const auto& item : data["briefs"])
                if (items.size() < limit)
                    items.push_back(item);
            return Answer::json(200, Json{{"items", items}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/briefs/read", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            data["briefsRead"].push_back(body);
            return Answer::json(200, Json{{"ok", true}});
        });
    }));
}

TAVLO_STANDIN_ROUTES(notes, install);

}  // namespace
}  // namespace tavlo::standin
