// Stand-in endpoints for billing: wallet, plans, ledger and receipts, payment intents, saved-card
// payment, card set-up and removal, overage previews and confirmations.
//
// Sample data: "wallet" (balance, usage, status, publishable key, card), "plans", "ledger" (newest
// first: a recent week written out, then a generated summer of runs and top-ups, enough for a few
// pages), "overagePreviews" (preview id to agents). A request id pays once: a retry answers the
// first outcome. Receipts open as small pages on the site host. A saved card is charged here; a new
// card is the hosted payment provider's business, which the stand-in cannot play.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "common/form_encoding.h"
#include "common/html_text.h"
#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

// Keeps a sample wallet and its ledger in shared data and answers billing requests from them.
// install parses the samples and appends older_history behind the written-out entries. Saved-card
// payments and overage confirmations go through charge_saved_card, which on success calls credit
// to change the balance and the ledger together. Intents and quotes build a reply and change
// nothing. The ledger and receipt handlers read the same array, so a purchase made through credit
// shows up in both at once.
constexpr std::string_view kSampleWallet = R"json({
  "balance": 12, "agentsRun": 31, "status": "active", "publishableKey": "pk_test_standin_0000000000000000",
  "card": {"brand": "visa", "last4": "4242", "expMonth": 8, "expYear": 2028}
})json";

// "key" is what purchase requests send as planKey. For a bundle paid by saved card, includedAgents
// and priceCents become the ledger entry's deltaAgents and amountCents: "research" adds 5 agents
// for 19900.
constexpr std::string_view kSamplePlans = R"json([
  {"key": "research", "kind": "bundle", "name": "Research", "priceCents": 19900, "includedAgents": 5},
  {"key": "analyst", "kind": "bundle", "name": "Analyst", "priceCents": 49900, "includedAgents": 15},
  {"key": "professional", "kind": "bundle", "name": "Professional", "priceCents": 129900, "includedAgents": 45},
  {"key": "founding", "kind": "bundle", "name": "Founding", "priceCents": 349900, "includedAgents": 150},
  {"key": "payg", "kind": "payg", "name": "Pay as you go", "priceCents": 4900}
])json";

// The balances form a chain: an entry's balanceAfter is the next older entry's balanceAfter plus
// its own deltaAgents. le-04 has 8 + 5 = 13, le-05 has 13 + 1 = 14, and le-07 ends at 12, the
// wallet's balance. Change one number and the newer ones, and the wallet, must follow.
constexpr std::string_view kSampleLedger = R"json([
  {"id": "le-07", "type": "usage", "createdAt": "2026-12-14T16:20:00Z", "deltaAgents": -1, "amountCents": null, "balanceAfter": 12,
   "description": "Peer comparison", "item": "Fjord Freight ASA", "report": {"name": "Peer comparison"},
   "project": {"uuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11", "name": "Northwind Logistics"}, "hasReceipt": false},
  {"id": "le-06", "type": "usage", "createdAt": "2026-12-12T09:00:00Z", "deltaAgents": -1, "amountCents": null, "balanceAfter": 13,
   "description": "Company profile", "report": {"name": "Company profile"},
   "project": {"uuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11", "name": "Northwind Logistics"}, "hasReceipt": false},
  {"id": "le-05", "type": "refund", "createdAt": "2026-12-10T11:00:00Z", "deltaAgents": 1, "amountCents": null, "balanceAfter": 14,
   "description": "Run failed: Nordic Parcel Group", "hasReceipt": false},
  {"id": "le-04", "type": "purchase", "createdAt": "2026-12-01T08:00:00Z", "deltaAgents": 5, "amountCents": 19900, "balanceAfter": 13,
   "description": "Research bundle", "hasReceipt": true},
  {"id": "le-03", "type": "failed_charge", "createdAt": "2026-11-30T08:00:00Z", "deltaAgents": 0, "amountCents": 19900, "balanceAfter": 8,
   "description": "Card declined", "hasReceipt": false},
  {"id": "le-02", "type": "grant", "createdAt": "2026-11-02T09:00:00Z", "deltaAgents": 5, "amountCents": null, "balanceAfter": 8,
   "description": "Included agents for November", "hasReceipt": false},
  {"id": "le-01", "type": "adjustment", "createdAt": "2026-11-01T09:00:00Z", "deltaAgents": -2, "amountCents": null, "balanceAfter": 3,
   "description": "Trial usage carried over", "hasReceipt": false}
])json";

// The balance before the oldest written-out entry: where the generated history ends.
constexpr int kBalanceBeforeWrittenLedger = 5;

// Holds pointers to string literals, which live as long as the program, so the projects can be
// constexpr and nothing owns the text.
struct SampleProject {
    const char* uuid;
    const char* name;
};
// The uuid must stay equal to the one in the written-out ledger entries, or older and newer
// Northwind runs would look like two projects.
constexpr SampleProject kNorthwind{"5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11", "Northwind Logistics"};
constexpr SampleProject kHelio{"8c4e6a10-1d2b-4f7e-a3c9-55e0b7d2f902", "Helio Grid Storage"};
constexpr SampleProject kBattery{"e2f7b9a4-3c5d-4e6f-8a1b-9c0d1e2f3a4b", "Battery recycling market"};

// The minute is derived from the hour to vary the times without randomness: hour 9 gives 63 % 60,
// so 09:03, and hour 16 gives 112 % 60, so 16:52. The day is taken as UTC, with no zone
// conversion.
std::string iso_day(std::chrono::sys_days day, int hour) {
    std::chrono::year_month_day ymd{day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:00Z", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), hour, (hour * 7) % 60);
    return text;
}

// Forty days of older activity, newest first, one entry a day before 1 November: runs across the
// sample projects (one in a project since removed), a refunded run, and a top-up every ninth day.
Json older_history() {
    static const char* const kComparables[] = {"Fjord Freight ASA", "Baltic Cargo Lines", "Nordic Parcel Group",
                                               "Øresund Terminals", "Vänern Logistics"};
    Json entries = Json::array();
    // The loop walks back in time, so this holds the balance after the entry being built. The
    // first one gets 5, which is where le-01 takes over: 5 - 2 = 3.
    int balance_after = kBalanceBeforeWrittenLedger;
    // The day before le-01, so the generated entries continue the newest-first order without
    // overlap.
    auto day = std::chrono::sys_days{std::chrono::year{2026} / 10 / 31};
    for (int i = 0; i < 40; ++i, day -= std::chrono::days{1}) {
        char id[16];
        // Ids run from le-h01 to le-h40. The "h" keeps them distinct from the written-out le-01 to
        // le-07, which matters because cursors and receipts find entries by id.
        std::snprintf(id, sizeof id, "le-h%02d", i + 1);
        // The hour cycles from 9 to 16. hasReceipt starts false, and the purchase branch overrides
        // it through update, which replaces keys that already exist.
        Json entry = {{"id", id}, {"createdAt", iso_day(day, 9 + i % 8)}, {"balanceAfter", balance_after}, {"hasReceipt", false}};
        const SampleProject& project = i % 3 == 0 ? kNorthwind : i % 3 == 1 ? kHelio : kBattery;
        // True for i = 4, 13, 22 and 31. The amounts repeat the Analyst plan: 15 agents for 49900.
        if (i % 9 == 4) {
            entry.update({{"type", "purchase"}, {"deltaAgents", 15}, {"amountCents", 49900},
                          {"description", "Analyst bundle"}, {"hasReceipt", true}});
        } else if (i == 11) {
            entry.update({{"type", "refund"}, {"deltaAgents", 1}, {"amountCents", nullptr},
                          {"description", "Run failed: Baltic Cargo Lines"}, {"item", "Baltic Cargo Lines"},
                          {"report", {{"name", "Peer comparison"}}}});
        } else {
            // Even days are comparisons and name a company as "item"; odd days are profiles and
            // have none, so both shapes of a usage entry occur.
            const bool comparable = i % 2 == 0;
            entry.update({{"type", "usage"}, {"deltaAgents", -1}, {"amountCents", nullptr},
                          {"description", comparable ? "Peer comparison" : "Company profile"},
                          {"report", {{"name", comparable ? "Peer comparison" : "Company profile"}}}});
            if (comparable)
                entry["item"] = kComparables[i % 5];
            if (i != 7)  // this one ran in a project that has since been removed
                entry["project"] = {{"uuid", project.uuid}, {"name", project.name}};
        }
        // Undoing this entry's change gives the balance after the next older one: a run with delta
        // -1 and balance 5 means 6 before it. It must come before the move below, which empties
        // entry.
        balance_after -= entry["deltaAgents"].get<int>();
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A declined charge counts as a purchase although it adds no agents. Grants and adjustments match
// neither this nor is_usage, so they appear only under the "all" filter.
bool is_purchase(const Json& entry) {
    const std::string type = text_of(entry, "type");
    return type == "purchase" || type == "failed_charge";
}

// A refund gives back the agent of a failed run, so it is listed with the runs rather than with
// the purchases.
bool is_usage(const Json& entry) {
    const std::string type = text_of(entry, "type");
    return type == "usage" || type == "refund";
}

// Ten agents or more are a little cheaper each.
int unit_price_cents(uint64_t quantity) { return quantity >= 10 ? 4400 : 4900; }

std::string client_secret(std::string_view kind) { return "pi_standin_" + std::string(kind) + "_secret_" + new_cuid(); }

// Adds agents to the wallet and a purchase entry to the ledger.
void credit(Json& data, int agents, int amount_cents, const std::string& description) {
    // A missing balance counts as 0. The sum goes both to the wallet and to the entry's
    // balanceAfter, which keeps the ledger's chain in step with the wallet.
    int balance = data["wallet"].value("balance", 0) + agents;
    data["wallet"]["balance"] = balance;
    Json entry = {{"id", "le-" + new_cuid()}, {"type", "purchase"}, {"createdAt", iso_now()},
                  {"deltaAgents", agents}, {"amountCents", amount_cents}, {"balanceAfter", balance},
                  {"description", description}, {"hasReceipt", true}};
    // Goes to the front because the ledger is kept newest first, and paging relies on that order.
    data["ledger"].insert(data["ledger"].begin(), entry);
}

// Ends in one of three statuses, and only "succeeded" changes the wallet and ledger. It works on
// the caller's data, so call it inside with_data.
Json charge_saved_card(Json& data, int agents, int amount_cents, const std::string& description) {
    // Removing the card stores null here. A wallet without the key reads the same, since indexing
    // adds a null.
    if (data["wallet"]["card"].is_null())
        return Json{{"status", "no_card"}};
    // A card ending in 3220 needs the provider's verification step, as test cards do.
    if (text_of(data["wallet"]["card"], "last4") == "3220")
        return Json{{"status", "requires_action"}, {"clientSecret", client_secret("verify")}};
    credit(data, agents, amount_cents, description);
    return Json{{"status", "succeeded"}};
}

void install(Standin& s) {
    s.with_data([](Json& data) {
        data["wallet"] = Json::parse(kSampleWallet);
        data["plans"] = Json::parse(kSamplePlans);
        data["ledger"] = Json::parse(kSampleLedger);
        // Appended after the written-out entries, so le-01 is followed by le-h01 and the array
        // stays newest first. The temporary array lives for the whole loop, so its entries can be
        // moved out.
        for (auto& entry : older_history())
            data["ledger"].push_back(std::move(entry));
        data["overagePreviews"] = Json::object();
        // Maps a request id to the outcome first given for it; pay-saved-card reads and fills it.
        data["payments"] = Json::object();
    });

    s.route(Role::Api, "GET", "/v1/billing/wallet", authorized([](Standin& s, const Request&) {
        return s.with_data([](Json& data) { return Answer::json(200, data["wallet"]); });
    }));
    s.route(Role::Api, "GET", "/v1/billing/plans", authorized([](Standin& s, const Request&) {
        return s.with_data([](Json& data) { return Answer::json(200, Json{{"plans", data["plans"]}}); });
    }));
    s.route(Role::Api, "GET", "/v1/billing/ledger", authorized([](Standin& s, const Request& request) {
        std::string filter = "all", cursor;
        // Entries per page unless the query says otherwise. Text that is not a number parses as 0,
        // which gives an empty page with a null cursor.
        size_t limit = 25;
        for (const auto& [key, value] : form_decode(request.query)) {
            if (key == "filter")
                filter = value;
            else if (key == "cursor")
                cursor = value;
            else if (key == "limit")
                limit = std::strtoul(value.c_str(), nullptr, 10);
        }
        if (filter != "all" && filter != "usage" && filter != "purchases")
            return service_error(400, "BAD_REQUEST", "Unknown ledger filter");
        return s.with_data([&](Json& data) {
            Json entries = Json::array();
            // Without a cursor the page starts at the newest entry. A cursor that matches no entry
            // leaves this false to the end, so the answer is an empty page.
            bool started = cursor.empty();
            Json next = nullptr;
            for (const auto& entry : data["ledger"]) {
                // The cursor names the last entry of the previous page, so that entry is skipped
                // too. This comes before the filter, so a cursor is found even when the filter
                // would leave its entry out.
                if (!started) {
                    started = text_of(entry, "id") == cursor;
                    continue;
                }
                if ((filter == "usage" && !is_usage(entry)) || (filter == "purchases" && !is_purchase(entry)))
                    continue;
                // Reached only when one more matching entry exists beyond a full page, so
                // nextCursor is set only if something follows. With the 47 sample entries, filter
                // "all" and limit 25, the first page ends at le-h18 and returns it as the cursor;
                // the second holds the other 22 and returns null.
                if (entries.size() == limit) {
                    if (!entries.empty())  // a page of none has no last entry to continue after
                        next = entries.back()["id"];
                    break;
                }
                entries.push_back(entry);
            }
            return Answer::json(200, Json{{"entries", entries}, {"nextCursor", next}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/billing/receipt", authorized([](Standin& s, const Request& request) {
        const std::string id = text_of(body_object(request), "entryId");
        return s.with_data([&](Json& data) {
            // An unknown id and an entry without a receipt get the same 404.
            for (const auto& entry : data["ledger"])
                if (text_of(entry, "id") == id && entry.value("hasReceipt", false))
                    return Answer::json(200, Json{{"url", s.browser_url(Role::Site) + "/receipts/" + id}});
            return service_error(404, "NOT_FOUND", "No receipt for this entry");
        });
    }));
    // The receipt link opens in the desktop browser: a plain page for the entry.
    s.page(Role::Site, R"(/receipts/([^/]+))", [](Standin& s, const Request& request) {
        // The id is the path after the ten characters of "/receipts/"; the route pattern has
        // already ensured it is one non-empty segment.
        const std::string id = request.path.substr(std::string_view("/receipts/").size());
        return s.with_data([&](Json& data) {
            for (const auto& entry : data["ledger"]) {
                if (text_of(entry, "id") != id || !entry.value("hasReceipt", false))
                    continue;
                char amount[32];
                // The 0 stands in for a missing key, not for a null, which would throw. An entry
                // with hasReceipt true must therefore carry a numeric amountCents, as the
                // purchases here do.
                const int cents = entry.value("amountCents", 0);
                // 19900 becomes $199.00; the padding keeps a remainder such as 5 cents as .05.
                std::snprintf(amount, sizeof amount, "$%d.%02d", cents / 100, cents % 100);
                // The id and the description go through html_escape because they are placed inside
                // markup.
                std::string html = "<!doctype html><meta charset=\"utf-8\"><title>Tavlo receipt</title>"
                                   "<body style=\"font:15px system-ui;max-width:34rem;margin:3rem auto\">"
                                   "<h1>Receipt</h1><p>Stand-in receipt for entry " + html_escape(id) + "</p><p>" +
                                   html_escape(text_of(entry, "description")) + ": " +
                                   std::to_string(entry.value("deltaAgents", 0)) + " agents, " + amount +
                                   "</p><p>Paid on " + text_of(entry, "createdAt") + "</p></body>";
                return Answer::text(200, std::move(html), "text/html; charset=utf-8");
            }
            return Answer::text(404, "No receipt for this entry");
        });
    });
    s.route(Role::Api, "POST", "/v1/billing/wallet/card/remove", authorized([](Standin& s, const Request&) {
        return s.with_data([](Json& data) {
            // Set to null rather than erased, so the wallet answer still has a "card" field and
            // charge_saved_card reports no_card.
            data["wallet"]["card"] = nullptr;
            return Answer{.status = 204};
        });
    }));
    s.route(Role::Api, "POST", "/v1/billing/wallet/setup-intent", authorized([](Standin&, const Request&) {
        return Answer::json(200, Json{{"clientSecret", "seti_standin_secret_" + new_cuid()}});
    }));
    s.route(Role::Api, "POST", "/v1/billing/purchase/intent", authorized([](Standin& s, const Request& request) {
        const std::string key = text_of(body_object(request), "planKey");
        return s.with_data([&](Json& data) {
            // Only checks that the plan exists. The balance and ledger stay as they are, since the
            // secret is all the client needs for the provider's own form.
            for (const auto& plan : data["plans"])
                if (text_of(plan, "key") == key)
                    return Answer::json(200, Json{{"clientSecret", client_secret("bundle")}});
            return service_error(404, "NOT_FOUND", "Unknown plan");
        });
    }));
    s.route(Role::Api, "POST", "/v1/billing/agents/quote", authorized([](Standin&, const Request& request) {
        uint64_t quantity = body_object(request).value("quantity", 0u);
        // The cheaper price applies to the whole quantity, not just the part from ten up: 9 agents
        // cost 9 * 4900 = 44100 and 10 cost 10 * 4400 = 44000. A missing quantity quotes a total
        // of 0.
        return Answer::json(200, Json{{"unitPriceCents", unit_price_cents(quantity)},
                                      {"totalCents", unit_price_cents(quantity) * quantity}});
    }));
    s.route(Role::Api, "POST", "/v1/billing/agents/purchase-intent", authorized([](Standin&, const Request& request) {
        if (body_object(request).value("quantity", 0u) == 0)
            return service_error(400, "BAD_REQUEST", "Buy at least one agent");
        return Answer::json(200, Json{{"clientSecret", client_secret("agents")}});
    }));
    s.route(Role::Api, "POST", "/v1/billing/purchase/pay-saved-card", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        const std::string request_id = text_of(body, "requestId");
        return s.with_data([&](Json& data) {
            // Looked up before the body is examined, so a retry gets the first outcome even if its
            // body differs. Outcomes such as no_card are remembered as well: after adding a card,
            // the client needs a new request id.
            if (data["payments"].contains(request_id))
                return Answer::json(200, data["payments"][request_id]);
            Json outcome;
            if (text_of(body, "kind") == "bundle") {
                // Points into data["plans"], which nothing changes before the charge; credit
                // touches only the wallet and the ledger.
                const Json* plan = nullptr;
                for (const auto& p : data["plans"])
                    if (text_of(p, "key") == text_of(body, "planKey"))
                        plan = &p;
                if (!plan)
                    return service_error(404, "NOT_FOUND", "Unknown plan");
                outcome = charge_saved_card(data, plan->value("includedAgents", 0), plan->value("priceCents", 0),
                                            text_of(*plan, "name") + " bundle");
            } else if (text_of(body, "kind") == "agents") {
                // Signed, so a negative quantity is seen as such and refused below instead of
                // wrapping to a huge count.
                int quantity = body.value("quantity", 0);
                if (quantity <= 0)
                    return service_error(400, "BAD_REQUEST", "Buy at least one agent");
                // 12 agents are charged 12 * 4400 = 52800 and described as "12 agents" in the
                // ledger.
                outcome = charge_saved_card(data, quantity, unit_price_cents(quantity) * quantity,
                                            std::to_string(quantity) + " agents");
            } else {
                return service_error(400, "BAD_REQUEST", "Unknown purchase kind");
            }
            // The error returns above skip this, so a request id sent with a bad body can be used
            // again once the body is right.
            data["payments"][request_id] = outcome;
            return Answer::json(200, outcome);
        });
    }));
    s.route(Role::Api, "POST", "/v1/billing/overage/preview", authorized([](Standin& s, const Request& request) {
        int agents = body_object(request).value("agentsNeeded", 0);
        return s.with_data([&](Json& data) {
            std::string id = "ov-" + new_cuid();
            // Only the count is kept. Confirming computes the price again with unit_price_cents,
            // so it equals the one shown as long as both use that function.
            data["overagePreviews"][id] = agents;
            return Answer::json(200, Json{{"previewId", id}, {"agentsNeeded", agents},
                                          {"unitPriceCents", unit_price_cents(agents)},
                                          {"totalCents", unit_price_cents(agents) * agents}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/billing/overage/confirm", authorized([](Standin& s, const Request& request) {
        const std::string id = text_of(body_object(request), "previewId");
        return s.with_data([&](Json& data) {
            if (!data["overagePreviews"].contains(id))
                return service_error(404, "NOT_FOUND", "This offer has expired");
            int agents = data["overagePreviews"][id];
            // Removed before the charge, so a preview is used up whatever the outcome: after
            // no_card or requires_action, confirming the same id again answers 404 and a new
            // preview is needed.
            data["overagePreviews"].erase(id);
            return Answer::json(200, charge_saved_card(data, agents, unit_price_cents(agents) * agents, "Overage agents"));
        });
    }));
}

TAVLO_STANDIN_ROUTES(billing, install);

}  // namespace
}  // namespace tavlo::standin
