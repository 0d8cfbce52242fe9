// Stand-in endpoints for the catalogue, project products, research runs, reports and the research
// library, and the web pages their citations point at (served by the site role).
//
// Sample data: "catalogue" (array of products), "projectProducts" (project uuid to attached
// products), "reports" (project uuid to full reports, comparables included).
//
// Runs move on by themselves: a report started here carries a "timeline" (internal, never sent) and
// every read advances it by the wall clock: queued, running, then either awaiting the comparable
// review (a product with a selection gate) or finalizing and complete with a summary, an index and
// an audit that settle a few seconds later. Report texts cite "{site}" pages, written out as the
// site role's address when a report is answered.

#include <chrono>
#include <string>
#include <vector>

#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

// Key of the demo project: its sample reports and its attached products are both filed under this
// uuid.
constexpr std::string_view kNorthwind = "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11";
// The one product with a selection gate. Preflight announces the gate and a run marks its report
// as gated by comparing against this sku, so it has to match the catalogue entry.
constexpr std::string_view kGatedSku = "peer-comparison";

// Seconds after the start (or the confirmation of a comparable set) at which a run moves on.
constexpr int64_t kQueuedFor = 3;
// Counted from the start of a gated run. An unconfirmed run goes no further than this, however
// long it waits.
constexpr int64_t kGateReadyAt = 6;
// Counted from the start of a run without a gate. Such a run is queued for seconds 0 to 2, running
// to 11, finalizing from 12, complete at 15 and settled at 20.
constexpr int64_t kPlainFinalizingAt = 12;
// Added to the moment the research is done, whichever way that was worked out, so gated and plain
// runs finalize for the same time.
constexpr int64_t kCompleteAfterFinalizing = 3;
// The gap in which a report is already complete while its summary, index and audit still show as
// in progress.
constexpr int64_t kSettledAfterComplete = 5;
// Counted from the confirmation, not from the start, so time spent reviewing the candidates does
// not shorten the research.
constexpr int64_t kFirstComparableAt = 6;
// Companies finish one after another: three of them are due 6, 10 and 14 seconds after the
// confirmation.
constexpr int64_t kComparableGap = 4;

// Stages are plain strings in some products and objects with a type in others, so readers have to
// take both. Preflight reads name, required and description from each entry field, orderable and
// blockedReason from each product, and adds a company field of its own when anchorKind is
// "company"; a new product needs all of these keys.
constexpr std::string_view kSampleCatalogue = R"json([
  {"cuid": "cat-profile", "sku": "company-profile", "name": "Company profile",
   "description": "Who the company is, how it makes money and how it has done lately, from filings and registers.",
   "type": "research", "fromCents": 4900, "variablePrice": false, "orderable": true, "blockedReason": null,
   "isPublic": true, "isRegistryAnchored": true, "anchorKind": "company",
   "stages": ["Registers", {"name": "Filings", "type": "documents"}, "Summary"],
   "entryFields": [{"name": "focus", "required": false, "description": "Optional: what the profile should dwell on"}]},
  {"cuid": "cat-market", "sku": "market-scan", "name": "Market scan",
   "description": "Size, growth and the main players of one market, from statistics offices and trade press.",
   "type": "research", "fromCents": 4950, "variablePrice": false, "orderable": true, "blockedReason": null,
   "isPublic": true, "isRegistryAnchored": false, "anchorKind": "topic",
   "stages": ["Market scan: sources", "Market scan: sizing", "Write-up"],
   "entryFields": [{"name": "subject", "required": true, "description": "The market to size"},
                   {"name": "focus", "required": false, "description": "Optional. A region or a segment"}]},
  {"cuid": "cat-peers", "sku": "peer-comparison", "name": "Peer comparison",
   "description": "Builds a set of comparable companies, lets you review it, then researches each one.",
   "type": "analyst", "fromCents": 9900, "variablePrice": true, "orderable": true, "blockedReason": null,
   "isPublic": true, "isRegistryAnchored": false, "anchorKind": "company",
   "stages": [{"name": "Candidate set", "type": "gate"}, {"name": "Per-company research", "type": "fan-out"},
              {"name": "Synthesis", "type": "worker"}],
   "entryFields": [{"name": "market", "required": true, "description": "The market the peers compete in"},
                   {"name": "focus", "required": false, "description": "Optional: what the comparison should weigh"}]},
  {"cuid": "cat-analyst", "sku": "credit-analyst", "name": "Credit analyst",
   "description": "An analyst's read of the balance sheet and covenants.", "type": "analyst",
   "fromCents": null, "variablePrice": false, "orderable": false, "blockedReason": "Coming in January",
   "isPublic": false, "isRegistryAnchored": false, "anchorKind": "company", "stages": [], "entryFields": []}
])json";

// What a finished single-subject report says; "{name}" is the report's name.
constexpr std::string_view kProfileSummary =
    "**{name}** draws on the company's filings, the Swedish companies register and the trade press.\n\n"
    "- Revenue grew 11% year on year to SEK 4.2bn, with cold chain the fastest-growing segment "
    "[1 – Annual report 2025]({site}/sources/annual-report).\n"
    "- The Jönköping hub doubled cold-chain capacity in the spring "
    "[2 – Nordic Logistics Review]({site}/sources/nordic-logistics-review).\n"
    "- The register lists 1,240 employees across 14 warehouses [3 – Company database](https://registry.example/northwind).\n"
    "- Management guides to flat margins for 2026 as energy costs stay high [4 – Q3 results call]({site}/sources/q3-call).\n\n"
    "**Outlook**Steady growth, with margins the open question.";

// Holds no "{name}", so it is stored as it stands; "{site}" stays in the stored text until
// answered() writes it out. Source 5 points at the page that is left unserved, which gives readers
// one dead citation.
constexpr std::string_view kProfileResearch =
    "## Business\n\nContract logistics for retail and pharma, plus temperature-controlled warehousing "
    "[1 – Annual report 2025]({site}/sources/annual-report). Customers sign three- to five-year contracts.\n\n"
    "## Recent results\n\n| Quarter | Revenue (SEK m) | Growth |\n|---|---|---|\n| Q1 | 1,010 | 9% |\n| Q2 | 1,040 | 10% |\n"
    "| Q3 | 1,070 | 11% |\n\nThe third quarter's call blamed energy for a one-point margin dip "
    "[4 – Q3 results call]({site}/sources/q3-call).\n\n"
    "## Capacity\n\n- Jönköping cold-chain hub opened in April [2 – Nordic Logistics Review]({site}/sources/nordic-logistics-review).\n"
    "- A planned Malmö site was described in a press release that has since been withdrawn "
    "[5 – Press release (withdrawn)]({site}/sources/withdrawn).";

// Has no placeholder, so both the sample reports and the settled runs store it unchanged.
constexpr std::string_view kAuditDocument =
    "Every figure in the report traces to the research. The margin outlook is management's guidance, "
    "not an estimate of the report's own.";

// Filled in two steps before it is stored, "{count}" and then "{name}". The count covers every
// company in the set, failed ones included.
constexpr std::string_view kComparisonSummary =
    "**{name}** compares the company with {count} Nordic logistics peers.\n\n"
    "The subject grows faster than the set's median (11% against 6%) but earns a thinner margin "
    "[1 – Nordic Logistics Review]({site}/sources/nordic-logistics-review). The closest peer by revenue mix is the "
    "first company below [2 – Annual report 2025]({site}/sources/annual-report).";

// "{company}" is filled when the company's entry completes; "{site}" waits until the report is
// answered.
constexpr std::string_view kComparableSummary =
    "{company} runs warehouses and road freight in the Nordics; revenue grew 6% last year "
    "[1 – Nordic Logistics Review]({site}/sources/nordic-logistics-review).";

// Filled in the same way as the company summary, for the longer text shown beside it.
constexpr std::string_view kComparableResearch =
    "## {company}\n\n- Listed on Nasdaq Nordic; nine warehouses.\n"
    "- Cold chain is a fifth of revenue [1 – Nordic Logistics Review]({site}/sources/nordic-logistics-review).";

// Deliberately uneven in shape: a numeric year beside an employee count that is a string with a
// comma, a boolean, and list entries that carry either a type with a description or only a title.
// Code that shows these facts meets each of those forms here.
constexpr std::string_view kEntityFacts = R"json({"available": true, "provider": "registry", "source": "Bolagsverket",
  "fields": {"legalName": "Northwind Logistics AB", "registrationNumber": "556123-4567", "websiteUrl": "https://northwind.example",
             "founded_year": 1998, "employees": "1,240", "isListed": true, "ceoName": "Karin Ek",
             "company_description_short": "Contract logistics and cold-chain warehousing across the Nordics.",
             "logo_url": "https://northwind.example/logo.png"},
  "sections": {"board": {"chair": "Anders Lind", "members": [{"type": "Board member", "description": "Since 2019"},
                                                             {"title": "Employee representative"}]},
               "businessModel": {"revenueModel": "Multi-year service contracts",
                                 "segments": [{"type": "Contract logistics", "description": "Retail and pharma"},
                                              {"type": "Cold chain", "description": "Temperature-controlled storage"}]}}})json";

// The pages the sample citations point at.
constexpr std::string_view kAnnualReportPage = R"(<!doctype html><html><head>
<title>Annual report 2025 | Northwind</title>
<meta property="og:title" content="Northwind Logistics — Annual report 2025">
<meta property="og:description" content="Revenue grew 11% to SEK 4.2bn; cold chain was the fastest-growing segment.">
<meta property="og:site_name" content="Northwind Investor Relations">
</head><body><h1>Annual report 2025</h1></body></html>)";

// Has no title element and no Open Graph tags, so a preview has to fall back on the Twitter title
// and the plain description. The annual report page covers the Open Graph case.
constexpr std::string_view kTradePressPage = R"(<!doctype html><html><head>
<meta name="twitter:title" content="Cold chain drives Nordic 3PL growth">
<meta name="description" content="Northwind's Jönköping hub doubles its temperature-controlled capacity.">
</head><body><p>Article text.</p></body></html>)";

// Offers nothing but a title element, and that title holds an HTML entity a preview has to decode:
// "call &amp; transcript" reads "call & transcript".
constexpr std::string_view kCallPage = R"(<!doctype html><html><head>
<title>Q3 2026 results call &amp; transcript</title></head><body><p>Transcript.</p></body></html>)";

// Parsing throws on malformed text, so a slip in the catalogue, or in the entity facts used by the
// sample reports, shows up as soon as install runs.
Json sample(std::string_view text) { return Json::parse(text); }

// Whole seconds of the system clock, the unit of all the run timings. Setting the clock back makes
// a run wait longer; setting it forward lets it skip ahead.
int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not expanded again: "a-a" with "a" to "aa" gives "aa-aa" and stops. The searched text must not
// be empty, since an empty one matches at every position.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A report as the service answers it: the sample's "{site}" links written out, the timeline left out.
Json answered(const Json& report, const std::string& site) {
    // Replacing in the serialized report reaches every nested string at once, including the texts
    // inside comparables. It works on raw JSON text, so the site address must hold no quote or
    // backslash. The stored report keeps its "{site}" marks, because the result is a new value.
    Json out = Json::parse(replace_all(report.dump(), "{site}", site));
    out.erase("timeline");
    return out;
}

// The list form of a report: what `project_reports` shows of it.
Json report_item(const Json& report) {
    // A copy, so the erasing below leaves the stored report whole.
    Json item = report;
    // Erasing a key that is absent does nothing, so plain reports without comparables and settled
    // ones without a timeline pass through the same list. The fields that carry "{site}" links are
    // among those dropped, which is why list answers need no rewriting.
    for (const char* heavy : {"markdown", "research", "audit", "entityFacts", "comparables", "timeline"})
        item.erase(heavy);
    return item;
}

// The form of an audit that succeeded. A failed company carries an object with only an "error"
// text instead, next to an auditStatus of "failed".
Json audit_of(std::string_view document) {
    return Json{{"model", "auditor-2"}, {"document", std::string(document)},
                {"research", "Each cited page was fetched again; one press release is no longer online."}};
}

// A company entry before its research: advance() only touches entries that are still "running", so
// this status is what puts it on the schedule. The index is a label that the removal route
// matches; it is not renumbered later.
Json comparable(int index, const std::string& name) {
    return Json{{"itemIndex", index}, {"name", name},         {"status", "running"},
                {"summary", ""},      {"research", ""},       {"auditStatus", "pending"}};
}

// Finds products by the report they point at. A product run again points at its newer report, so
// changes to the older report no longer affect it.
void set_product_status(Json& data, const std::string& project_uuid, const Json& report_uuid, const char* status) {
    // Looking up a missing project with [] would add an empty entry for it, so its presence is
    // tested first.
    if (!data["projectProducts"].contains(project_uuid))
        return;
    // Products that were never run have no reportUuid; the null default lets them be compared
    // without matching a real uuid.
    for (auto& product : data["projectProducts"][project_uuid])
        if (product.value("reportUuid", Json()) == report_uuid)
            product["status"] = status;
}

// Moves one report on by the wall clock (see the file's head).
void advance(Json& data, const std::string& project_uuid, Json& report, int64_t now) {
    // No timeline means nothing is left to play out: the sample reports never had one, and a run
    // loses its own once it settles.
    if (!report.contains("timeline"))
        return;
    // The values needed later are copied into locals, because the last step erases the timeline
    // and this reference would then dangle.
    const Json& timeline = report["timeline"];
    const int64_t started = timeline.value("startedAt", now);
    const bool gated = timeline.value("gated", false);
    const std::string name = report.value("name", "");
    int64_t research_done = 0;
    int companies = 0;
    // Before the confirmation a gated run is queued for seconds 0 to 2, running for 3 to 5, and
    // awaiting selection from 6 on. The state follows from elapsed time alone, so a first read
    // after a minute lands directly on awaiting selection. The return keeps it there until the
    // confirm route adds confirmedAt.
    if (gated && !timeline.contains("confirmedAt")) {
        if (now - started >= kGateReadyAt) {
            report["status"] = "awaiting_selection";
            report["providerStatus"] = "done";
        } else if (now - started >= kQueuedFor) {
            report["providerStatus"] = "running";
        }
        return;
    }
    // From here on a gated run is timed from its confirmation and a plain one from its start; both
    // only have to produce research_done, which the shared steps below build on.
    if (gated) {
        const int64_t confirmed = timeline.value("confirmedAt", now);
        for (auto& company : report["comparables"]) {
            // The slot comes from the position in the list, not from itemIndex. Removing a company
            // in mid-run therefore moves the later ones forward: the third of three, due at 14
            // seconds, becomes due at 10.
            const int64_t at = confirmed + kFirstComparableAt + kComparableGap * companies;
            // Overwritten on each pass, so after the loop it holds the last company's time: with
            // three companies, confirmation plus 14.
            research_done = at;
            const std::string company_name = company.value("name", "");
            // Only entries still running are settled, so a result once given stays as it is on
            // later reads, even when its position changes.
            if (now >= at && company["status"] == "running") {
                // Positions count from 0, so the ones that fail are 2, 5, 8 and so on; a set of
                // one or two companies has no failure.
                if (companies % 3 == 2) {  // every third company fails, so the failed state shows too
                    company["status"] = "failed";
                    company["audit"] = {{"error", "No sources could be fetched for this company."}};
                    company["auditStatus"] = "failed";
                } else {
                    company["status"] = "completed";
                    company["summary"] = replace_all(std::string(kComparableSummary), "{company}", company_name);
                    company["research"] = replace_all(std::string(kComparableResearch), "{company}", company_name);
                    company["audit"] = audit_of("The write-up matches its research.");
                    company["auditStatus"] = "complete";
                }
            }
            // Counts each entry whether it is due or not: the number feeds both the next slot and
            // the "{count}" of the final summary.
            ++companies;
        }
        // With an empty set, confirmed that way or emptied by removals, the loop never sets
        // research_done. Left at 0 it would lie far in the past and the report would complete at
        // once.
        if (companies == 0)
            research_done = confirmed + kFirstComparableAt;
    } else {
        // A plain run has a single finishing time, with no companies to wait for.
        research_done = started + kPlainFinalizingAt;
    }
    // A confirmed run never shows as queued again, even when it is confirmed within seconds. This
    // also runs on a late read, so a report that was not looked at since it was queued gets
    // "running" before it moves on to finalizing.
    if (report["status"] == "running")
        report["providerStatus"] = !gated && now - started < kQueuedFor ? "queued" : "running";
    if (now < research_done)
        return;
    // Finalizing lasts three seconds: a plain run shows it at 12, 13 and 14, and three confirmed
    // companies show it at 14, 15 and 16 after the confirmation.
    if (now < research_done + kCompleteAfterFinalizing) {
        report["status"] = "finalizing";
        return;
    }
    // Runs once, on the first read after finalizing. Without the test, each read in the settling
    // time would reset these states and set the product's status again. No read has to fall into
    // the finalizing window for this step to happen.
    if (report["status"] != "complete") {
        report["status"] = "complete";
        report["providerStatus"] = "done";
        report["summaryStatus"] = "running";
        report["indexState"] = "indexing";
        report["auditStatus"] = "running";
        // A gated report keeps its own research text empty and gets no entity facts; its findings
        // are in the company entries.
        if (!gated) {
            report["research"] = std::string(kProfileResearch);
            report["entityFacts"] = sample(kEntityFacts);
        }
        // Carries the outcome over to the product list, which stores its own status and would
        // otherwise keep showing the product as running.
        set_product_status(data, project_uuid, report["uuid"], "completed");
    }
    // Not an else branch: a report first read long after its start completes and settles in the
    // same call, so the "running" values set just above are replaced at once.
    if (now >= research_done + kCompleteAfterFinalizing + kSettledAfterComplete) {
        // "{count}" exists only in the comparison text. "{name}" is common to both summaries and
        // is filled in below for either one.
        std::string summary = gated ? replace_all(std::string(kComparisonSummary), "{count}", std::to_string(companies))
                                    : std::string(kProfileSummary);
        report["markdown"] = replace_all(summary, "{name}", name);
        report["summaryStatus"] = "done";
        report["indexState"] = "indexed";
        report["auditStatus"] = "complete";
        report["audit"] = audit_of(kAuditDocument);
        // Ends the report's movement: later calls return at the first test, so the settled values
        // are not written again.
        report.erase("timeline");
    }
}

// Moves the reports of all projects on, whichever one was asked for, using one reading of the
// clock so that they agree with each other. Handlers call it before they look at reports or
// product states, since nothing advances between requests.
void advance_all(Json& data) {
    const int64_t now = now_seconds();
    for (auto& [project_uuid, reports] : data["reports"].items())
        for (auto& report : reports)
            advance(data, project_uuid, report, now);
}

// The pointer leads into the stored array, so changes through it last. It holds only until that
// project's list grows or loses an entry. Null means that the project or the report is unknown.
Json* find_report(Json& data, const std::string& project_uuid, const std::string& report_uuid) {
    auto& reports = data["reports"];
    // Tested first so that asking about an unknown project does not create an empty list for it.
    if (!reports.contains(project_uuid))
        return nullptr;
    for (auto& report : reports[project_uuid])
        if (text_of(report, "uuid") == report_uuid)
            return &report;
    return nullptr;
}

Answer report_not_found() { return service_error(404, "NOT_FOUND", "Report not found"); }

// Runs a report action after finding (and advancing) the report named by {"projectUuid", "reportUuid"}.
template <typename F>
Handler on_report(F action) {
    // The action gets the server, all the data, the report and the request body. Its report is a
    // reference into the data, so what it writes is kept; it must not add or remove reports of
    // that project while it uses the reference.
    return authorized([action](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            // Comes before the lookup so that the action sees the report's state as of now, for
            // instance with a finished summary.
            advance_all(data);
            Json* report = find_report(data, text_of(body, "projectUuid"), text_of(body, "reportUuid"));
            if (!report)
                return report_not_found();
            return action(s, data, *report, body);
        });
    });
}

// A run's first state: running as a whole but still queued at the provider. The timeline is what
// makes advance() move it. hasComparables is true for a gated run from the beginning, although the
// comparables arrive only with the confirmation.
Json new_report(const Json& product, bool gated) {
    // A product added without answers stores a null prefill, and value() throws on anything but an
    // object, so the type is tested too. No answer leaves the focus null.
    Json focus = product.contains("prefill") && product["prefill"].is_object() ? product["prefill"].value("focus", Json())
                                                                                : Json();
    return Json{{"uuid", new_uuid()},         {"cuid", new_cuid()},
                {"sku", product["sku"]},      {"name", product["name"]},
                {"focus", focus},             {"status", "running"},
                {"providerStatus", "queued"}, {"hasComparables", gated},
                {"summaryStatus", nullptr},   {"indexState", nullptr},
                {"indexError", nullptr},      {"failureReason", nullptr},
                {"auditStatus", nullptr},     {"markdown", ""},
                {"research", ""},             {"timeline", {{"startedAt", now_seconds()}, {"gated", gated}}}};
}

// Takes one agent per started product from the wallet; false when the wallet is short.
bool take_agents(Json& data, int count, int& short_by) {
    // All or nothing: with a balance of 2 and a count of 3, short_by becomes 1 and the wallet
    // stays untouched. A count of 0 succeeds even with an empty wallet. The wallet must already be
    // an object, because value() throws on null; short_by is written only on failure.
    int balance = data["wallet"].value("balance", 0);
    if (balance < count) {
        short_by = count - balance;
        return false;
    }
    data["wallet"]["balance"] = balance - count;
    // The running total of agents used grows by the same number the balance loses.
    data["wallet"]["agentsRun"] = data["wallet"].value("agentsRun", 0) + count;
    return true;
}

// The finished sample reports of the demo project: a company profile and a comparison.
Json sample_reports() {
    // Neither report has a timeline, so advance() leaves both as written here and they look the
    // same however long the server runs. Their uuids are what the sample products name in
    // reportUuid.
    Json profile = {{"uuid", "r-profile-1"},      {"cuid", "pp-1"},
                    {"sku", "company-profile"},   {"name", "Company profile"},
                    {"focus", "Business model and recent results"},
                    {"status", "complete"},       {"providerStatus", "done"},
                    {"hasComparables", false},    {"summaryStatus", "done"},
                    {"indexState", "indexed"},    {"indexError", nullptr},
                    {"failureReason", nullptr},   {"auditStatus", "complete"},
                    {"markdown", replace_all(std::string(kProfileSummary), "{name}", "Company profile")},
                    {"research", std::string(kProfileResearch)},
                    {"audit", audit_of(kAuditDocument)},
                    {"entityFacts", sample(kEntityFacts)}};
    Json comparables = Json::array();
    int index = 0;
    // Every company is first built as completed; the third is turned into a failure after the
    // loop.
    for (const char* name : {"Fjord Freight ASA", "Baltic Cold Chain Oy", "Nordic Parcel Group"}) {
        Json company = comparable(index++, name);
        company["status"] = "completed";
        company["summary"] = replace_all(std::string(kComparableSummary), "{company}", name);
        company["research"] = replace_all(std::string(kComparableResearch), "{company}", name);
        company["audit"] = audit_of("The write-up matches its research.");
        company["auditStatus"] = "complete";
        comparables.push_back(company);
    }
    // Position 2 is the one that would also fail in a live run, so the sample shows the same mix
    // of outcomes as a run with three companies.
    comparables[2]["status"] = "failed";
    comparables[2]["summary"] = "";
    comparables[2]["audit"] = {{"error", "No sources could be fetched for this company."}};
    comparables[2]["auditStatus"] = "failed";
    // The number is written out and has to follow the list of names above.
    std::string summary = replace_all(std::string(kComparisonSummary), "{count}", "3");
    Json peers = {{"uuid", "r-peers-1"},         {"cuid", "pp-2"},
                  {"sku", "peer-comparison"},    {"name", "Peer comparison"},
                  {"focus", "Nordic 3PL peers"}, {"status", "complete"},
                  {"providerStatus", "done"},    {"hasComparables", true},
                  {"summaryStatus", "done"},     {"indexState", "indexed"},
                  {"indexError", nullptr},       {"failureReason", nullptr},
                  {"auditStatus", "complete"},   {"markdown", replace_all(summary, "{name}", "Peer comparison")},
                  {"research", "Each company's research is under its own name below."},
                  {"audit", audit_of("The comparison's figures match each company's write-up.")},
                  {"comparables", comparables}};
    // Filed by project uuid, as new runs are, so the same lookups serve sample and live reports.
    return Json{{std::string(kNorthwind), Json::array({profile, peers})}};
}

// The charset is stated because the pages hold characters outside ASCII, such as the "ö" in
// Jönköping.
Answer page(std::string_view html) { return Answer::text(200, std::string(html), "text/html; charset=utf-8"); }

// Fills the sample data before adding the routes, which rely on "catalogue", "reports" and
// "projectProducts" being there.
void install(Standin& s) {
    s.with_data([](Json& data) {
        data["catalogue"] = sample(kSampleCatalogue);
        data["reports"] = sample_reports();
        data["projectProducts"] = Json{
            {std::string(kNorthwind),
             {{{"cuid", "pp-1"}, {"sku", "company-profile"}, {"name", "Company profile"}, {"why", "The basics first."},
               {"status", "completed"}, {"reportUuid", "r-profile-1"}},
              {{"cuid", "pp-2"}, {"sku", "peer-comparison"}, {"name", "Peer comparison"}, {"why", nullptr},
               {"status", "completed"}, {"reportUuid", "r-peers-1"}},
              {{"cuid", "pp-3"}, {"sku", "credit-analyst"}, {"name", "Credit analyst"}, {"why", "Debt matters here."},
               {"status", "intended"}}}}};
    });

    s.route(Role::Api, "POST", "/v1/catalogue/list", authorized([](Standin& s, const Request&) {
        return s.with_data([](Json& data) { return Answer::json(200, Json{{"products", data["catalogue"]}}); });
    }));
    // Products keep a status of their own, so the reports are advanced first: a run that has just
    // finished marks its product completed in that step. An unknown project gets an empty list and
    // no stored entry.
    s.route(Role::Api, "POST", "/v1/projects/products", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "uuid");
        return s.with_data([&](Json& data) {
            advance_all(data);
            return Answer::json(200, Json{{"products", data["projectProducts"].value(uuid, Json::array())}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/products/add", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        const std::string uuid = text_of(body, "uuid"), sku = text_of(body, "sku");
        return s.with_data([&](Json& data) {
            // The sku stands in for the name when the catalogue does not know it, so an unknown
            // product is still added.
            Json name = sku;
            for (const auto& product : data["catalogue"])
                if (text_of(product, "sku") == sku)
                    name = product["name"];
            // A project without products gets a null entry here. Looping over null does nothing,
            // and the push_back below turns it into an array.
            auto& products = data["projectProducts"][uuid];
            // Adding a product the project has again refreshes its answers; it is still one product.
            for (auto& product : products)
                if (text_of(product, "sku") == sku) {
                    // Only the answers are replaced, with null when none were sent. Status, cuid
                    // and report link stay, so adding a finished product again does not reset it.
                    product["prefill"] = body.value("prefill", Json());
                    return Answer::json(200, Json{{"product", product}});
                }
            // Starts as "intended", which is the state a run without a named sku picks up.
            Json product = {{"cuid", new_cuid()}, {"sku", sku}, {"name", name}, {"why", nullptr},
                            {"status", "intended"}, {"prefill", body.value("prefill", Json())}};
            products.push_back(product);
            return Answer::json(200, Json{{"product", product}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/products/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            // Only the product goes: reports it has produced stay in the project's report list.
            auto& products = data["projectProducts"][text_of(body, "uuid")];
            for (auto it = products.begin(); it != products.end(); ++it)
                if (text_of(*it, "cuid") == text_of(body, "cuid")) {
                    // Erasing invalidates the iterator, so the handler returns right away instead
                    // of going on with the loop.
                    products.erase(it);
                    return Answer::json(200, Json{{"removed", true}});
                }
            return service_error(404, "NOT_FOUND", "Product not found on this project");
        });
    }));
    // Tells what a product would need before it is run; it takes no agents and starts nothing.
    s.route(Role::Api, "POST", "/v1/projects/run/preflight", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        const std::string sku = text_of(body, "sku"), uuid = text_of(body, "uuid");
        return s.with_data([&](Json& data) {
            // Stays empty unless the project is found and is about a company. The empty value is
            // what marks the "business" field as unresolved below.
            std::string company;
            for (const auto& project : data["projects"])
                if (text_of(project, "uuid") == uuid && project.value("subjectKind", "") == "company")
                    company = text_of(project, "name");
            for (const auto& product : data["catalogue"]) {
                if (text_of(product, "sku") != sku)
                    continue;
                // For the company profile on a company's project this gives a resolved "business"
                // field and then "focus". The market scan is anchored to a topic, so it gets only
                // its own "subject" and "focus".
                Json fields = Json::array();
                // A company product already knows its subject when the project is a company's.
                if (product.value("anchorKind", "") == "company")
                    fields.push_back({{"name", "business"}, {"required", true}, {"resolved", !company.empty()},
                                      {"value", company}, {"description", "The company researched"}});
                for (const auto& field : product["entryFields"])
                    fields.push_back({{"name", field["name"]}, {"required", field["required"]}, {"resolved", false},
                                      {"value", ""}, {"description", field["description"]}});
                return Answer::json(200, Json{{"orderable", product["orderable"]},
                                              {"blockedReason", product["blockedReason"]},
                                              {"hasSelectionGate", sku == kGatedSku},
                                              {"fields", fields}});
            }
            return service_error(404, "NOT_FOUND", "No such product");
        });
    }));
    // Starts one product or all that are waiting, in two passes: first collect, then charge and
    // create. The number has to be known before anything is charged.
    s.route(Role::Api, "POST", "/v1/projects/run", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        const std::string uuid = text_of(body, "uuid");
        return s.with_data([&](Json& data) {
            Json started = Json::array();
            auto& products = data["projectProducts"][uuid];
            // The pointers lead into the product list. They stay good because nothing is added to
            // that list before the last one is used; the new reports go into another array.
            std::vector<Json*> to_start;
            for (auto& product : products) {
                // A named sku starts that product whatever its state, so a completed one can be
                // run again. Without one, intended and failed products start, while running and
                // completed ones are left alone.
                bool wanted = body["sku"].is_string() ? text_of(product, "sku") == text_of(body, "sku")
                                                      : (product["status"] == "intended" || product["status"] == "failed");
                if (wanted)
                    to_start.push_back(&product);
            }
            int short_by = 0;
            // Charged for all products together, so a short wallet starts none of them. The
            // shortage is an ordinary 200 answer with ok false, which callers have to check.
            if (!take_agents(data, static_cast<int>(to_start.size()), short_by))
                return Answer::json(200, Json{{"ok", false}, {"agentsShort", short_by}, {"products", Json::array()}});
            for (Json* product : to_start) {
                // A gated product costs one agent here and one more for each company at the
                // confirmation: a comparison with three companies takes 4.
                Json report = new_report(*product, text_of(*product, "sku") == kGatedSku);
                (*product)["status"] = "running";
                (*product)["reportUuid"] = report["uuid"];
                // Added behind earlier reports of the same product, which stay in the list; the
                // product itself now points at the new one.
                data["reports"][uuid].push_back(report);
                started.push_back({{"sku", (*product)["sku"]}, {"status", "running"}, {"reportUuid", report["uuid"]}});
            }
            return Answer::json(200, Json{{"ok", true}, {"products", started}});
        });
    }));
    // The candidates are the same for every report. on_report still looks the report up, so an
    // unknown one gets a 404 instead of this list.
    s.route(Role::Api, "POST", "/v1/projects/run/gate", on_report([](Standin&, Json&, Json&, const Json&) {
        return Answer::json(
            200, Json{{"candidates",
                       {{{"name", "Fjord Freight ASA"}, {"directness", "direct"},
                         {"basisForInclusion", "Same segments, similar size, Nordic footprint."}},
                        {{"name", "Baltic Cold Chain Oy"}, {"directness", "adjacent"},
                         {"basisForInclusion", "Cold chain only, overlapping customers."}},
                        {{"name", "Nordic Parcel Group"}, {"directness", "partial"},
                         {"basisForInclusion", "Shares the road-freight network, not the warehouses."}}}},
                      {"exclusions", {{{"name", "Global Parcel Corp"}, {"reason", "Ten times larger, parcel-led."}}}},
                      {"coverageNote", "Private peers with no filings were left out."},
                      {"listIsPartial", false}});
    }));
    s.route(Role::Api, "POST", "/v1/projects/run/gate/validate-candidate",
            on_report([](Standin&, Json&, Json&, const Json& body) {
                std::string url = text_of(body, "url");
                // A dot somewhere in the text is the whole test; nothing is fetched.
                if (url.find('.') == std::string::npos)
                    return Answer::json(200, Json{{"ok", false}, {"reason", "That does not look like a company web site."}});
                std::string domain = url.substr(url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
                domain = domain.substr(0, domain.find('/'));
                if (domain.starts_with("www."))
                    domain = domain.substr(4);
                return Answer::json(200, Json{{"ok", true}, {"name", text_of(body, "name")}, {"domain", domain},
                                              {"whatTheyDo", "Regional logistics operator."}});
            }));
    // Turns the reviewed set into company entries and restarts the report's clock. "included"
    // lists candidate names as plain strings, "added" holds objects with a name.
    s.route(Role::Api, "POST", "/v1/projects/run/confirm", on_report([](Standin&, Json& data, Json& report, const Json& body) {
        Json included = body.value("included", Json::array());
        Json added = body.value("added", Json());
        // One agent per company from both lists. "added" may be missing or null and then counts as
        // none.
        int count = static_cast<int>(included.size()) + (added.is_array() ? static_cast<int>(added.size()) : 0);
        int short_by = 0;
        // Charged before the report is touched, so with a short wallet it keeps awaiting its
        // selection and can be confirmed again.
        if (!take_agents(data, count, short_by))
            return Answer::json(200, Json{{"ok", false}, {"agentsShort", short_by}, {"products", Json::array()}});
        Json comparables = Json::array();
        // Shared by both loops, so indexes run on without repeats: two included and one added
        // company get 0, 1 and 2.
        int index = 0;
        for (const auto& name : included)
            comparables.push_back(comparable(index++, name.is_string() ? name.get<std::string>() : ""));
        if (added.is_array())
            for (const auto& company : added)
                comparables.push_back(comparable(index++, company.value("name", "")));
        const int64_t now = now_seconds();
        report["comparables"] = comparables;
        // Leaves "awaiting_selection", which puts the report back on the list of active ones and
        // lets advance() update its provider status.
        report["status"] = "running";
        report["providerStatus"] = "running";
        // Replaces the whole timeline but keeps the original start. confirmedAt is the key that
        // takes advance() past the gate, and the company times are counted from it.
        report["timeline"] = {{"startedAt", report.contains("timeline") ? report["timeline"].value("startedAt", now) : now},
                              {"gated", true},
                              {"confirmedAt", now}};
        return Answer::json(200, Json{{"ok", true},
                                      {"products", {{{"sku", report["sku"]}, {"status", "running"}, {"reportUuid", report["uuid"]}}}}});
    }));
    s.route(Role::Api, "GET", "/v1/projects/reports/active", authorized([](Standin& s, const Request&) {
        return s.with_data([](Json& data) {
            advance_all(data);
            Json items = Json::array();
            for (auto& [project_uuid, reports] : data["reports"].items()) {
                // Stays empty when the project list has no such uuid; the report is listed all the
                // same.
                std::string project_name;
                for (const auto& project : data["projects"])
                    if (text_of(project, "uuid") == project_uuid)
                        project_name = text_of(project, "name");
                // Active means running or finalizing. A run that awaits its selection is left out,
                // since it waits for the user and not for the service.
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
            advance_all(data);
            Json items = Json::array();
            // value() returns a copy, with an empty array for an unknown project, so the loop
            // neither fails nor stores a new entry.
            for (const auto& report : data["reports"].value(uuid, Json::array()))
                items.push_back(report_item(report));
            return Answer::json(200, Json{{"items", items}});
        });
    }));
    // Answers the full report, so the "{site}" marks are written out and the timeline is dropped
    // on the way out.
    s.route(Role::Api, "POST", "/v1/projects/report", on_report([](Standin& s, Json&, Json& report, const Json&) {
        return Answer::json(200, answered(report, s.base_url(Role::Site)));
    }));
    s.route(Role::Api, "POST", "/v1/projects/report/summary", on_report([](Standin&, Json&, Json& report, const Json&) {
        report["summaryStatus"] = "running";
        return Answer{.status = 204};
    }));
    s.route(Role::Api, "POST", "/v1/projects/report/comparable/remove",
            on_report([](Standin&, Json&, Json& report, const Json& body) {
                // Reports without a gate have no such list, and a gated one gets it only at the
                // confirmation; both cases answer 400 before then.
                if (!report.contains("comparables"))
                    return service_error(400, "BAD_REQUEST", "This report has no comparables");
                auto& list = report["comparables"];
                // Matched by label, not by position: removing 1 from 0, 1 and 2 leaves 0 and 2.
                // The agent paid for the company is not given back.
                for (auto it = list.begin(); it != list.end(); ++it)
                    if ((*it)["itemIndex"] == body["itemIndex"]) {
                        list.erase(it);
                        return Answer::json(200, Json{{"removed", true}});
                    }
                return service_error(404, "NOT_FOUND", "No comparable with that index");
            }));
    // Searches by itself instead of using on_report, because erasing needs the iterator and not
    // just a reference to the report.
    s.route(Role::Api, "POST", "/v1/projects/report/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            const std::string project_uuid = text_of(body, "projectUuid");
            auto& reports = data["reports"][project_uuid];
            for (auto it = reports.begin(); it != reports.end(); ++it)
                if (text_of(*it, "uuid") == text_of(body, "reportUuid")) {
                    // Has to come before the erase, since the uuid is read through the iterator.
                    // Back at "intended", the product is picked up by the next run that names no
                    // sku.
                    set_product_status(data, project_uuid, (*it)["uuid"], "intended");
                    reports.erase(it);
                    return Answer::json(200, Json{{"removed", true}});
                }
            return report_not_found();
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/report/index", on_report([](Standin&, Json&, Json& report, const Json&) {
        report["indexState"] = "indexing";
        report["indexError"] = nullptr;
        return Answer{.status = 204};
    }));
    s.route(Role::Api, "POST", "/v1/research/list", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            advance_all(data);
            Json items = Json::array();
            // Goes through every project, as the library is not tied to one; each item is
            // therefore given its project's uuid.
            for (auto& [project_uuid, reports] : data["reports"].items())
                for (const auto& report : reports) {
                    Json item = report_item(report);
                    item["projectUuid"] = project_uuid;
                    // Every report counts as a company's. A request that names another entityType,
                    // null included, gets an empty list, while leaving the key out gives
                    // everything.
                    item["entityType"] = "company";
                    if (!body.contains("entityType") || body["entityType"] == item["entityType"])
                        items.push_back(item);
                }
            // Applied after the filter, by cutting the tail: with 120 matches and no limit given,
            // the first 100 remain. A limit of 0 gives an empty list. nextCursor is null in either
            // case, so there is no further page to ask for.
            size_t limit = body.value("limit", 100);
            if (items.size() > limit)
                items.erase(items.begin() + static_cast<long>(limit), items.end());
            return Answer::json(200, Json{{"items", items}, {"nextCursor", nullptr}});
        });
    }));
    // The request carries only the report's uuid, so all projects are searched and the owner's
    // uuid is returned beside the report. on_report would need the project named up front.
    s.route(Role::Api, "POST", "/v1/research/get", authorized([](Standin& s, const Request& request) {
        const std::string report_uuid = text_of(body_object(request), "reportUuid");
        return s.with_data([&](Json& data) {
            advance_all(data);
            for (auto& [project_uuid, reports] : data["reports"].items())
                for (const auto& report : reports)
                    if (text_of(report, "uuid") == report_uuid)
                        return Answer::json(200, Json{{"report", answered(report, s.base_url(Role::Site))},
                                                      {"projectUuid", project_uuid}});
            return report_not_found();
        });
    }));

    // The pages the reports cite; "/sources/withdrawn" is deliberately missing (a 404 preview note).
    s.route(Role::Site, "GET", "/sources/annual-report", [](Standin&, const Request&) { return page(kAnnualReportPage); });
    // The path has to match the one behind "{site}" in the report texts. The site's pages are
    // served without the authorized wrapper that the API routes above use.
    s.route(Role::Site, "GET", "/sources/nordic-logistics-review", [](Standin&, const Request&) { return page(kTradePressPage); });
    s.route(Role::Site, "GET", "/sources/q3-call", [](Standin&, const Request&) { return page(kCallPage); });
}

TAVLO_STANDIN_ROUTES(research, install);

}  // namespace
}  // namespace tavlo::standin
