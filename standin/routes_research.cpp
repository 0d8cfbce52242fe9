// Stand-in endpoints for the catalogue, project products, research runs, reports and the research
// library.
//
// Sample data: "catalogue" (array of products), "projectProducts" (project uuid to attached
// products), "reports" (project uuid to full reports, comparables included).

#include <string>

#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

constexpr std::string_view kNorthwind = "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11";

constexpr std::string_view kSampleCatalogue = R"json([
  {"cuid": "cat-profile", "sku": "company-profile", "name": "Company profile",
   "description": "Who the company is, how it makes money and how it has done lately, from filings and registers.",
   "type": "research", "fromCents": 4900, "variablePrice": false, "orderable": true, "blockedReason": null,
   "isPublic": true, "isRegistryAnchored": true, "anchorKind": "company",
   "stages": ["Registers", {"name": "Filings", "type": "documents"}, "Summary"],
   "entryFields": [{"name": "focus", "required": false, "description": "What the profile should dwell on"}]},
  {"cuid": "cat-peers", "sku": "peer-comparison", "name": "Peer comparison",
   "description": "Builds a set of comparable companies, lets you review it, then researches each one.",
   "type": "research", "fromCents": 9900, "variablePrice": true, "orderable": true, "blockedReason": null,
   "isPublic": true, "isRegistryAnchored": false, "anchorKind": "company",
   "stages": [{"name": "Candidate set", "type": "gate"}, {"name": "Per-company research", "type": "fan-out"}],
   "entryFields": [{"name": "market", "required": true, "description": "The market the peers compete in"}]},
  {"cuid": "cat-analyst", "sku": "credit-analyst", "name": "Credit analyst",
   "description": "An analyst's read of the balance sheet and covenants.", "type": "analyst",
   "fromCents": null, "variablePrice": false, "orderable": false, "blockedReason": "Coming in January",
   "isPublic": false, "isRegistryAnchored": false, "anchorKind": "company", "stages": [], "entryFields": []}
])json";

constexpr std::string_view kSampleReports = R"json({
  "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11": [
    {"uuid": "r-profile-1", "cuid": "pp-1", "sku": "company-profile", "name": "Company profile",
     "focus": "Business model and recent results", "status": "complete", "providerStatus": "done",
     "hasComparables": false, "summaryStatus": null, "indexState": "indexed", "indexError": null,
     "failureReason": null, "auditStatus": null,
     "markdown": "## Summary\n\nNorthwind runs contract logistics and cold-chain warehouses in four Nordic countries [1]. Revenue grew 11% in Q3 [2].",
     "research": "# Research\n\n- Founded 1998 in Gothenburg.\n- 14 warehouses, 2 cold-chain hubs.\n\n[1]: https://northwind.example/about\n[2]: https://northwind.example/ir/q3",
     "audit": {"model": "auditor-2", "document": "All claims trace to the research.", "research": "Sources checked; one press figure is unverified."},
     "entityFacts": {"available": true, "provider": "registry", "source": "Bolagsverket",
       "fields": {"employees": "1,240", "founded": "1998"}, "sections": {"board": {"chair": "A. Lind"}},
       "businessModel": {"segments": ["Contract logistics", "Cold chain"]}}},
    {"uuid": "r-peers-1", "cuid": "pp-2", "sku": "peer-comparison", "name": "Peer comparison",
     "focus": "Nordic 3PL peers", "status": "running", "providerStatus": "running", "hasComparables": true,
     "summaryStatus": "pending", "indexState": "indexing", "indexError": null, "failureReason": null,
     "auditStatus": "pending", "markdown": "", "research": "",
     "comparables": [
       {"itemIndex": 0, "name": "Fjord Freight ASA", "status": "completed", "summary": "Fjord Freight is the closest peer by revenue mix.",
        "research": "Fjord Freight: 9 warehouses, listed in Oslo.", "audit": {"model": "auditor-2", "document": "Consistent."}, "auditStatus": "complete"},
       {"itemIndex": 1, "name": "Baltic Cold Chain Oy", "status": "running", "summary": "", "research": "", "auditStatus": "pending"},
       {"itemIndex": 2, "name": "Nordic Parcel Group", "status": "failed", "summary": "", "research": "", "audit": {"error": "No sources"}, "auditStatus": "failed"}]}
  ]
})json";

Json sample(std::string_view text) { return Json::parse(text); }

// The list form of a report: what `project_reports` shows of it.
Json report_item(const Json& report) {
    Json item = report;
    for (const char* heavy : {"markdown", "research", "audit", "entityFacts", "comparables"})
        item.erase(heavy);
    return item;
}

Json* find_report(Json& data, const std::string& project_uuid, const std::string& report_uuid) {
    auto& reports = data["reports"];
    if (!reports.contains(project_uuid))
        return nullptr;
    for (auto& report : reports[project_uuid])
        if (text_of(report, "uuid") == report_uuid)
            return &report;
    return nullptr;
}

Answer report_not_found() { return service_error(404, "NOT_FOUND", "Report not found"); }

// Runs a report action after finding the report named by {"projectUuid", "reportUuid"}.
template <typename F>
Handler on_report(F action) {
    return authorized([action](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            Json* report = find_report(data, text_of(body, "projectUuid"), text_of(body, "reportUuid"));
            if (!report)
                return report_not_found();
            return action(data, *report, body);
        });
    });
}

Json new_report(const std::string& sku, const std::string& name, bool comparables) {
    return Json{{"uuid", new_uuid()}, {"cuid", new_cuid()}, {"sku", sku}, {"name", name}, {"status", "running"},
                {"providerStatus", "queued"}, {"hasComparables", comparables}, {"summaryStatus", nullptr},
                {"indexState", nullptr}, {"indexError", nullptr}, {"failureReason", nullptr}, {"auditStatus", nullptr},
                {"markdown", ""}, {"research", ""}};
}

// Takes one agent per started product from the wallet; false when the wallet is short.
bool take_agents(Json& data, int count, int& short_by) {
    int balance = data["wallet"].value("balance", 0);
    if (balance < count) {
        short_by = count - balance;
        return false;
    }
    data["wallet"]["balance"] = balance - count;
    data["wallet"]["agentsRun"] = data["wallet"].value("agentsRun", 0) + count;
    return true;
}

void install(Standin& s) {
    s.with_data([](Json& data) {
        data["catalogue"] = sample(kSampleCatalogue);
        data["reports"] = sample(kSampleReports);
        data["projectProducts"] = Json{
            {std::string(kNorthwind),
             {{{"cuid", "pp-1"}, {"sku", "company-profile"}, {"name", "Company profile"}, {"why", "The basics first."},
               {"status", "completed"}, {"reportUuid", "r-profile-1"}},
              {{"cuid", "pp-2"}, {"sku", "peer-comparison"}, {"name", "Peer comparison"}, {"why", nullptr},
               {"status", "running"}, {"reportUuid", "r-peers-1"}},
              {{"cuid", "pp-3"}, {"sku", "credit-analyst"}, {"name", "Credit analyst"}, {"why", "Debt matters here."},
               {"status", "intended"}}}}};
    });

    s.route(Role::Api, "POST", "/v1/catalogue/list", authorized([](Standin& s, const Request&) {
        return s.with_data([](Json& data) { return Answer::json(200, Json{{"products", data["catalogue"]}}); });
    }));
    s.route(Role::Api, "POST", "/v1/projects/products", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "uuid");
        return s.with_data([&](Json& data) {
            return Answer::json(200, Json{{"products", data["projectProducts"].value(uuid, Json::array())}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/products/add", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        const std::string uuid = text_of(body, "uuid"), sku = text_of(body, "sku");
        return s.with_data([&](Json& data) {
            Json name = sku;
            for (const auto& product : data["catalogue"])
                if (text_of(product, "sku") == sku)
                    name = product["name"];
            Json product = {{"cuid", new_cuid()}, {"sku", sku}, {"name", name}, {"why", nullptr},
                            {"status", "intended"}, {"prefill", body.value("prefill", Json())}};
            data["projectProducts"][uuid].push_back(product);
            return Answer::json(200, Json{{"product", product}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/products/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            auto& products = data["projectProducts"][text_of(body, "uuid")];
            for (auto it = products.begin(); it != products.end(); ++it)
                if (text_of(*it, "cuid") == text_of(body, "cuid")) {
                    products.erase(it);
                    return Answer::json(200, Json{{"removed", true}});
                }
            return service_error(404, "NOT_FOUND", "Product not found on this project");
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/run/preflight", authorized([](Standin& s, const Request& request) {
        const std::string sku = text_of(body_object(request), "sku");
        return s.with_data([&](Json& data) {
            for (const auto& product : data["catalogue"]) {
                if (text_of(product, "sku") != sku)
                    continue;
                Json fields = Json::array();
                for (const auto& field : product["entryFields"])
                    fields.push_back({{"name", field["name"]}, {"required", field["required"]}, {"resolved", false},
                                      {"value", ""}, {"description", field["description"]}});
                return Answer::json(200, Json{{"orderable", product["orderable"]},
                                              {"blockedReason", product["blockedReason"]},
                                              {"hasSelectionGate", sku == "peer-comparison"},
                                              {"fields", fields}});
            }
            return service_error(404, "NOT_FOUND", "No such product");
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/run", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        const std::string uuid = text_of(body, "uuid");
        return s.with_data([&](Json& data) {
            Json started = Json::array();
            auto& products = data["projectProducts"][uuid];
            std::vector<Json*> to_start;
            for (auto& product : products) {
                bool wanted = body["sku"].is_string() ? text_of(product, "sku") == text_of(body, "sku")
                                                      : (product["status"] == "intended" || product["status"] == "failed");
                if (wanted)
                    to_start.push_back(&product);
            }
            int short_by = 0;
            if (!take_agents(data, static_cast<int>(to_start.size()), short_by))
                return Answer::json(200, Json{{"ok", false}, {"agentsShort", short_by}, {"products", Json::array()}});
            for (Json* product : to_start) {
                Json report = new_report(text_of(*product, "sku"), text_of(*product, "name"),
                                         text_of(*product, "sku") == "peer-comparison");
                (*product)["status"] = "running";
                (*product)["reportUuid"] = report["uuid"];
                data["reports"][uuid].push_back(report);
                started.push_back({{"sku", (*product)["sku"]}, {"status", "running"}, {"reportUuid", report["uuid"]}});
            }
            return Answer::json(200, Json{{"ok", true}, {"products", started}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/run/gate", on_report([](Json&, Json&, const Json&) {
        return Answer::json(
            200, Json{{"candidates",
                       {{{"name", "Fjord Freight ASA"}, {"directness", "direct"},
                         {"basisForInclusion", "Same segments, similar size, Nordic footprint."}},
                        {{"name", "Baltic Cold Chain Oy"}, {"directness", "adjacent"},
                         {"basisForInclusion", "Cold chain only, overlapping customers."}}}},
                      {"exclusions", {{{"name", "Global Parcel Corp"}, {"reason", "Ten times larger, parcel-led."}}}},
                      {"coverageNote", "Private peers with no filings were left out."},
                      {"listIsPartial", false}});
    }));
    s.route(Role::Api, "POST", "/v1/projects/run/gate/validate-candidate", on_report([](Json&, Json&, const Json& body) {
        std::string url = text_of(body, "url");
        if (url.find('.') == std::string::npos)
            return Answer::json(200, Json{{"ok", false}, {"reason", "That does not look like a company web site."}});
        std::string domain = url.substr(url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
        domain = domain.substr(0, domain.find('/'));
        return Answer::json(200, Json{{"ok", true}, {"name", text_of(body, "name")}, {"domain", domain},
                                      {"whatTheyDo", "Regional logistics operator."}});
    }));
    s.route(Role::Api, "POST", "/v1/projects/run/confirm", on_report([](Json& data, Json& report, const Json& body) {
        Json included = body.value("included", Json::array());
        int count = static_cast<int>(included.size()) + (body["added"].is_array() ? static_cast<int>(body["added"].size()) : 0);
        int short_by = 0;
        if (!take_agents(data, count, short_by))
            return Answer::json(200, Json{{"ok", false}, {"agentsShort", short_by}, {"products", Json::array()}});
        Json comparables = Json::array();
        int index = 0;
        for (const auto& name : included)
            comparables.push_back({{"itemIndex", index++}, {"name", name}, {"status", "running"}, {"summary", ""},
                                   {"research", ""}, {"auditStatus", "pending"}});
        if (body["added"].is_array())
            for (const auto& added : body["added"])
                comparables.push_back({{"itemIndex", index++}, {"name", added.value("name", "")}, {"status", "running"},
                                       {"summary", ""}, {"research", ""}, {"auditStatus", "pending"}});
        report["comparables"] = comparables;
        report["status"] = "running";
        return Answer::json(200, Json{{"ok", true},
                                      {"products", {{{"sku", report["sku"]}, {"status", "running"}, {"reportUuid", report["uuid"]}}}}});
    }));
    s.route(Role::Api, "GET", "/v1/projects/reports/active", authorized([](Standin& s, const Request&) {
        return s.with_data([](Json& data) {
            Json items = Json::array();
            for (auto& [project_uuid, reports] : data["reports"].items()) {
                std::string project_name;
                for (const auto& project : data["projects"])
                    if (text_of(project, "uuid") == project_uuid)
                        project_name = text_of(project, "name");
                for (const auto& report : reports)
                    if (report["status"] == "running" || report["status"] == "finalizing")
                        items.push_back({{"reportUuid", report["uuid"]}, {"projectUuid", project_uuid},
                                         {"name", report["name"]}, {"projectName", project_name}});
            }
            return Answer::json(200, Json{{"items", items}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/reports", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "uuid");
        return s.with_data([&](Json& data) {
            Json items = Json::array();
            for (const auto& report : data["reports"].value(uuid, Json::array()))
                items.push_back(report_item(report));
            return Answer::json(200, Json{{"items", items}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/report",
            on_report([](Json&, Json& report, const Json&) { return Answer::json(200, report); }));
    s.route(Role::Api, "POST", "/v1/projects/report/summary", on_report([](Json&, Json& report, const Json&) {
        report["summaryStatus"] = "running";
        return Answer{.status = 204};
    }));
    s.route(Role::Api, "POST", "/v1/projects/report/comparable/remove", on_report([](Json&, Json& report, const Json& body) {
        if (!report.contains("comparables"))
            return service_error(400, "BAD_REQUEST", "This report has no comparables");
        auto& list = report["comparables"];
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)["itemIndex"] == body["itemIndex"]) {
                list.erase(it);
                return Answer::json(200, Json{{"removed", true}});
            }
        return service_error(404, "NOT_FOUND", "No comparable with that index");
    }));
    s.route(Role::Api, "POST", "/v1/projects/report/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            auto& reports = data["reports"][text_of(body, "projectUuid")];
            for (auto it = reports.begin(); it != reports.end(); ++it)
                if (text_of(*it, "uuid") == text_of(body, "reportUuid")) {
                    reports.erase(it);
                    return Answer::json(200, Json{{"removed", true}});
                }
            return report_not_found();
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/report/index", on_report([](Json&, Json& report, const Json&) {
        report["indexState"] = "indexing";
        report["indexError"] = nullptr;
        return Answer{.status = 204};
    }));
    s.route(Role::Api, "POST", "/v1/research/list", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            Json items = Json::array();
            for (auto& [project_uuid, reports] : data["reports"].items())
                for (const auto& report : reports) {
                    Json item = report_item(report);
                    item["projectUuid"] = project_uuid;
                    item["entityType"] = "company";
                    if (!body.contains("entityType") || body["entityType"] == item["entityType"])
                        items.push_back(item);
                }
            size_t limit = body.value("limit", 100);
            if (items.size() > limit)
                items.erase(items.begin() + static_cast<long>(limit), items.end());
            return Answer::json(200, Json{{"items", items}, {"nextCursor", nullptr}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/research/get", authorized([](Standin& s, const Request& request) {
        const std::string report_uuid = text_of(body_object(request), "reportUuid");
        return s.with_data([&](Json& data) {
            for (auto& [project_uuid, reports] : data["reports"].items())
                for (const auto& report : reports)
                    if (text_of(report, "uuid") == report_uuid)
                        return Answer::json(200, Json{{"report", report}, {"projectUuid", project_uuid}});
            return report_not_found();
        });
    }));
}

TAVLO_STANDIN_ROUTES(research, install);

}  // namespace
}  // namespace tavlo::standin
