// Stand-in endpoints for notes and the daily brief.
//
// Sample data: "notes" (array, newest first), "briefs" (a week of stories across five desks, newest
// first), "briefsRead" (the bodies of the mark-read calls, in order).

#include <chrono>
#include <cstdio>
#include <string>

#include "common/form_encoding.h"
#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

// Serves notes that can be listed, created, edited and removed, and a news brief that is only
// read, all from shared data. install parses both samples once, and dated_notes and dated_briefs
// turn their relative ages into real dates, so the handlers work on finished records. New notes go
// to the front to keep the newest-first order, while update and remove find theirs by cuid.
// Marking a brief as read appends to a separate log and leaves the stories unchanged.
constexpr std::string_view kSampleNotes = R"json([
 {
  "cuid": "note-1",
  "body": "Ask IR about the Malmö hub's utilisation — is the 11% growth capacity-led or price-led?",
  "source": "chat",
  "sourceLabel": "Northwind Logistics",
  "selectedText": "Revenue grew 11% year on year, helped by the new cold-chain hub in Malmö.",
  "projectUuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11",
  "projectName": "Northwind Logistics",
  "minutesAgo": 35
 },
 {
  "cuid": "note-2",
  "body": "Fjord Freight is the cleanest comparable: same lane mix, no airfreight.",
  "source": "report",
  "sourceLabel": "Fjord Freight ASA",
  "selectedText": null,
  "projectUuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11",
  "projectName": "Northwind Logistics",
  "minutesAgo": 190
 },
 {
  "cuid": "note-3",
  "body": "Capacity market clearing price matters more than the merchant spread for 2027 revenue.\nCheck the T-4 auction results.",
  "source": "document",
  "sourceLabel": "Helio Grid — investor deck Q3",
  "selectedText": "Contracted capacity revenue covers 58% of forecast EBITDA through 2028.",
  "projectUuid": "8c4e6a10-1d2b-4f7e-a3c9-55e0b7d2f902",
  "projectName": "Helio Grid Storage",
  "minutesAgo": 1560
 },
 {
  "cuid": "note-4",
  "body": "Black-mass pricing is the swing factor; recyclers with hydromet capacity hold margin.",
  "source": "report",
  "sourceLabel": "Battery recycling market — market map",
  "selectedText": "Payables for black mass fell to 62% of contained metal value in Q3.",
  "projectUuid": "e2f7b9a4-3c5d-4e6f-8a1b-9c0d1e2f3a4b",
  "projectName": "Battery recycling market",
  "minutesAgo": 4360
 },
 {
  "cuid": "note-5",
  "body": "Compare their warehouse automation capex with DSV's.",
  "source": "chat",
  "sourceLabel": null,
  "selectedText": null,
  "projectUuid": "5b1d2c8e-7f3a-4c21-9e10-2a6f0c4d8b11",
  "projectName": "Northwind Logistics",
  "minutesAgo": 12960
 }
])json";

// A week of stories across the desks, newest first. "daysAgo" and "time" (UTC, or null for a bare
// calendar date) become the story's "date" when the stand-in starts, so the brief is always current.
constexpr std::string_view kSampleBriefs = R"json([
 {
  "title": "Nordic road freight rises for a third month",
  "category": "logistics",
  "categoryLabel": "Logistics",
  "daysAgo": 0,
  "time": "07:10",
  "excerpt": "Volumes grew 4% in November, led by cold-chain goods and pre-holiday retail.",
  "body": "## What happened\n\nRoad freight volumes across Sweden, Norway and Denmark grew **4% year on year** in November, the third monthly rise in a row. Cold-chain goods led the increase, up 9%, while construction materials fell 3%.\n\n## Why it matters\n\n- Operators with temperature-controlled capacity, such as Northwind Logistics, are gaining share.\n- Spot rates rose 2.5% month on month, the first increase since June.\n- Diesel costs were flat, so margins should widen in the fourth quarter.\n\n> \"Retailers pulled orders forward to avoid the January surcharge,\" one forwarder said.\n\nSource: [Nordic Freight Index](https://example.com/freight-index), December release.",
  "url": "https://news.example/nordic-freight-november"
 },
 {
  "title": "Grid batteries take a record share of the capacity auction",
  "category": "energy",
  "categoryLabel": "Energy",
  "daysAgo": 0,
  "time": "06:45",
  "excerpt": "Storage won 31% of the capacity awarded for winter 2029/30.",
  "body": "Battery storage won **31%** of the de-rated capacity awarded in this week's four-year-ahead auction, up from 19% a year ago.\n\n| Technology | Share | Change |\n|---|---|---|\n| Gas | 44% | −6 pts |\n| Battery storage | 31% | +12 pts |\n| Interconnectors | 17% | −4 pts |\n| Other | 8% | −2 pts |\n\nThe clearing price fell to £41 per kW-year. Developers with sites already connected, including Helio Grid Storage, are best placed to deliver on time.",
  "url": "https://news.example/capacity-auction"
 },
 {
  "title": "Chipmakers guide higher on data-centre demand",
  "category": "technology",
  "categoryLabel": "Technology",
  "daysAgo": 0,
  "time": "05:30",
  "excerpt": "Two suppliers raised first-quarter revenue guidance.",
  "body": "Two equipment suppliers raised their first-quarter guidance, citing orders for advanced packaging.\n\n1. Orders rose 18% quarter on quarter.\n2. Lead times for packaging tools now exceed nine months.\n3. Memory capital spending is expected to recover in the second half.",
  "url": "https://news.example/chip-guidance"
 },
 {
  "title": "Rate decision preview",
  "category": "markets",
  "categoryLabel": "Markets",
  "daysAgo": 1,
  "time": null,
  "excerpt": "Economists expect a hold; the statement's wording is what markets will trade.",
  "body": "Most economists expect the policy rate to stay at **3.25%**.\n\nWhat to watch:\n\n- Whether the statement drops the phrase *\"further tightening may be warranted\"*.\n- Revised inflation projections for 2027.\n- The vote split: one dissent in favour of a cut is priced in.",
  "url": "https://news.example/rates-preview"
 },
 {
  "title": null,
  "category": "energy",
  "categoryLabel": "Energy",
  "daysAgo": 1,
  "time": "16:20",
  "excerpt": "Wire: the grid operator published its winter outlook with a 6.1 GW margin.",
  "body": null,
  "url": null
 },
 {
  "title": "EU agrees battery passport timetable",
  "category": "policy",
  "categoryLabel": "Policy & Regulation",
  "daysAgo": 1,
  "time": "11:00",
  "excerpt": "Digital passports for industrial and EV batteries from February 2027.",
  "body": "Member states and Parliament agreed the implementing rules for the **battery passport**.\n\n- Applies to EV and industrial batteries above 2 kWh from February 2027.\n- Must record carbon footprint, recycled content and state of health.\n- Recyclers gain access to dismantling information, which should lower processing costs.\n\nThe rules favour recyclers that already track black mass by source.",
  "url": "https://news.example/battery-passport"
 },
 {
  "title": "Container spot rates slip as capacity returns",
  "category": "logistics",
  "categoryLabel": "Logistics",
  "daysAgo": 2,
  "time": "08:00",
  "excerpt": "Asia–North Europe rates fell 7% week on week.",
  "body": "Spot rates on the Asia–North Europe lane fell **7%** to $2,310 per forty-foot container. Carriers reinstated two loops that had been suspended since August.\n\nForwarders expect contract talks for 2027 to settle 10–15% below this year's levels.",
  "url": "https://news.example/container-rates"
 },
 {
  "title": "Copper touches a six-month high",
  "category": "markets",
  "categoryLabel": "Markets",
  "daysAgo": 2,
  "time": "15:45",
  "excerpt": "Supply disruption in Chile and a weaker dollar lifted prices.",
  "body": "Three-month copper rose 2.1% to $10,480 a tonne, its highest since June, after a strike halted output at a large Chilean mine.\n\nBattery-metal prices were mixed: lithium carbonate was flat, while cobalt fell 1.5%.",
  "url": "https://news.example/copper"
 },
 {
  "title": "Wire: short item without its full story",
  "category": "technology",
  "categoryLabel": "Technology",
  "daysAgo": 2,
  "time": "09:10",
  "excerpt": "A cloud provider announced a new region in Stockholm.",
  "body": "",
  "url": "https://news.example/cloud-region"
 },
 {
  "title": "Recyclers squeezed as black-mass payables fall",
  "category": "energy",
  "categoryLabel": "Energy",
  "daysAgo": 3,
  "time": "07:30",
  "excerpt": "Payables fell to 62% of contained metal value.",
  "body": "Payables for nickel-cobalt black mass fell to **62%** of contained metal value, from 74% in the spring, as new hydrometallurgical plants in Asia compete for feed.\n\n## Winners and losers\n\n- Integrated recyclers with their own refining keep their margins.\n- Collectors selling black mass to third parties see revenue per tonne fall by a fifth.",
  "url": "https://news.example/black-mass"
 },
 {
  "title": "Port of Gothenburg opens its new rail terminal",
  "category": "logistics",
  "categoryLabel": "Logistics",
  "daysAgo": 3,
  "time": "12:15",
  "excerpt": "The terminal doubles daily rail shuttles to inland hubs.",
  "body": "The terminal adds capacity for **48 daily rail shuttles**, up from 24. Inland hubs in Jönköping and Örebro gain direct connections.\n\nShippers switching from road to rail can cut emissions per container by roughly 80% on these routes.",
  "url": "https://news.example/gothenburg-rail"
 },
 {
  "title": "Software stocks lag as spending reviews drag",
  "category": "markets",
  "categoryLabel": "Markets",
  "daysAgo": 4,
  "time": "17:05",
  "excerpt": "The sector fell 3% this week.",
  "body": "Application software fell **3%** this week, trailing the wider index by four points. Several companies said customers were taking longer to sign multi-year contracts.\n\nInfrastructure software held up better, helped by data-platform renewals.",
  "url": "https://news.example/software-week"
 },
 {
  "title": "Grid connection queue reforms take effect",
  "category": "policy",
  "categoryLabel": "Policy & Regulation",
  "daysAgo": 4,
  "time": "10:30",
  "excerpt": "Projects must now show land rights and planning progress to keep their place.",
  "body": "The new queue rules took effect on Monday. Projects without land rights lose their connection date.\n\nAbout **40%** of the storage projects in the queue are expected to drop out, which shortens waits for projects with planning consent.",
  "url": "https://news.example/grid-queue"
 },
 {
  "title": "Warehouse automation orders pick up",
  "category": "technology",
  "categoryLabel": "Technology",
  "daysAgo": 5,
  "time": "08:40",
  "excerpt": "Vendors report the strongest order intake in six quarters.",
  "body": "Warehouse automation vendors reported order intake up **22%** year on year. Grocery and cold-chain operators accounted for most of the new projects.\n\n`Shuttle systems` and autonomous mobile robots led demand; conveyor-only projects declined.",
  "url": "https://news.example/warehouse-automation"
 },
 {
  "title": "Solar curtailment hits a record in the south",
  "category": "energy",
  "categoryLabel": "Energy",
  "daysAgo": 5,
  "time": "14:00",
  "excerpt": "Curtailed output reached 1.4 TWh in the year to date.",
  "body": "Curtailment of solar output reached **1.4 TWh** this year, twice last year's total. Batteries co-located with solar farms recovered about a quarter of that energy.",
  "url": "https://news.example/curtailment"
 },
 {
  "title": "Freight forwarders consolidate in the Baltics",
  "category": "logistics",
  "categoryLabel": "Logistics",
  "daysAgo": 6,
  "time": "09:00",
  "excerpt": "Two mid-sized forwarders agreed to merge.",
  "body": "Two Baltic forwarders agreed an all-share merger creating the region's third-largest operator, with combined revenue of about €480m.\n\nThe deal needs competition approval in Lithuania and Latvia.",
  "url": "https://news.example/baltic-merger"
 },
 {
  "title": "Weekly outlook: central banks and year-end liquidity",
  "category": "markets",
  "categoryLabel": "Markets",
  "daysAgo": 6,
  "time": "06:00",
  "excerpt": "Three rate decisions and the last large bond auctions of the year.",
  "body": "### The week ahead\n\n- **Tuesday:** inflation figures for November.\n- **Wednesday:** rate decision; a hold is expected.\n- **Thursday:** the last large bond auction of the year.\n\nYear-end funding pressure usually peaks in the final two weeks of December.",
  "url": "https://news.example/weekly-outlook"
 },
 {
  "title": "Editor's note on this week's brief",
  "category": null,
  "categoryLabel": "From the editors",
  "daysAgo": 6,
  "time": "05:00",
  "excerpt": "How the desks source and cross-check each story.",
  "body": "Every story in the brief is sourced from at least two independent publications and checked against company filings where they exist. Corrections are noted at the end of the story.",
  "url": null
 }
])json";

using SystemTime = std::chrono::system_clock::time_point;

// Flooring to whole days gives the UTC calendar day, whatever the machine's time zone. Ten
// characters and the terminator fit the buffer for a four-digit year.
std::string calendar_date(SystemTime when) {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(when)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text;
}

// Builds the form "2026-12-14T16:20:00Z". The date and the time of day are both floored from the
// same moment, so they agree even just before midnight.
std::string utc_timestamp(SystemTime when) {
    // Fractions of a second are dropped first, so the clock below counts whole seconds and the
    // text needs no decimals.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(when);
    // Seconds since midnight, split into hours, minutes and seconds. Subtracting the floored day
    // keeps the hour between 0 and 23; without it, the hours would count from the clock's epoch.
    const std::chrono::hh_mm_ss clock{seconds - std::chrono::floor<std::chrono::days>(seconds)};
    char text[16];
    std::snprintf(text, sizeof text, "T%02d:%02d:%02dZ", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return calendar_date(when) + text;
}

// Sample notes made some minutes before now.
Json dated_notes(SystemTime now) {
    // A new parse gives a copy that may be edited; the sample text itself is constant and keeps
    // its relative ages for the next call.
    Json notes = Json::parse(kSampleNotes);
    for (auto& note : notes) {
        // The age is subtracted from the exact moment, not from the day: with now at 12:00, 190
        // minutes gives 08:50 the same day, and 1560 minutes, which is 26 hours, gives 10:00 the
        // day before. Larger ages further down the sample keep the list newest first.
        note["createdAt"] = utc_timestamp(now - std::chrono::minutes(note["minutesAgo"].get<int>()));
        // The relative age is sample notation only. Removing it gives these notes the same fields
        // as those made by the create handler. It has to follow the line above, which reads it.
        note.erase("minutesAgo");
    }
    return notes;
}

// Sample stories dated some days before today: at a time of day, or as a bare calendar date.
Json dated_briefs(SystemTime now) {
    Json briefs = Json::parse(kSampleBriefs);
    for (auto& story : briefs) {
        // Floored to midnight before subtracting, so daysAgo counts calendar days rather than
        // spans of 24 hours. At 00:10 or at 23:50 on 14 December, a value of 1 gives 13 December.
        const SystemTime day = std::chrono::floor<std::chrono::days>(now) - std::chrono::days(story["daysAgo"].get<int>());
        std::string date = calendar_date(day);
        // With a time of "16:20" the date becomes "2026-12-13T16:20:00Z". A null time leaves the
        // bare "2026-12-13", so clients get both forms of date and must handle each.
        if (story["time"].is_string())
            date += "T" + story["time"].get<std::string>() + ":00Z";
        story["date"] = date;
        // The two helper fields go once "date" is built from them, so the brief's answers carry
        // only the finished date. Erasing them earlier would break the reads above.
        story.erase("daysAgo");
        story.erase("time");
    }
    return briefs;
}

// Returns a pointer into the shared array, or null when no note has the cuid. Inserting or erasing
// a note can invalidate it, so use it inside the same with_data callback and before any such
// change.
Json* find_note(Json& data, const std::string& cuid) {
    for (auto& note : data["notes"])
        if (text_of(note, "cuid") == cuid)
            return &note;
    return nullptr;
}

void install(Standin& s) {
    s.with_data([](Json& data) {
        // Read once and used for both samples, so notes and stories are dated from the same moment
        // and cannot fall on different days around midnight. The dates are fixed here and do not
        // move while the process runs.
        const auto now = std::chrono::system_clock::now();
        data["notes"] = dated_notes(now);
        data["briefs"] = dated_briefs(now);
        // Starts as an empty array rather than null, so a test that looks before anything is
        // marked read finds a list of length zero.
        data["briefsRead"] = Json::array();
    });

    s.route(Role::Api, "POST", "/v1/notes/list", authorized([](Standin& s, const Request&) {
        // Returns the whole array as it stands, with no paging or sorting. The order the client
        // sees is the stored one, which is why create inserts at the front.
        return s.with_data([](Json& data) { return Answer::json(200, Json{{"notes", data["notes"]}}); });
    }));
    s.route(Role::Api, "POST", "/v1/notes/create", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        // Refused before the shared data is touched, so a failed create leaves no trace. Of the
        // fields, only the body is required; the others have defaults below.
        if (text_of(body, "body").empty())
            return service_error(400, "BAD_REQUEST", "A note needs a body");
        return s.with_data([&](Json& data) {
            // The request carries just the project's uuid, so the name is looked up in "projects",
            // which install here does not fill. If that list is absent or has no match, the loop
            // leaves this empty and the note is still created, with "" as its projectName.
            std::string project_name;
            for (const auto& project : data["projects"])
                if (text_of(project, "uuid") == text_of(body, "projectUuid"))
                    project_name = text_of(project, "name");
            Json note = {{"cuid", new_cuid()}, {"body", body["body"]}, {"source", body.value("source", Json())},
                         {"sourceLabel", body.value("sourceLabel", Json())},
                         {"selectedText", body.value("selectedText", Json())},
                         {"projectUuid", body.value("projectUuid", Json())}, {"projectName", project_name},
                         {"createdAt", utc_timestamp(std::chrono::system_clock::now())}};
            // Placed first because the list is kept newest first. The array receives a copy, so
            // note is still intact for the answer below.
            data["notes"].insert(data["notes"].begin(), note);
            return Answer::json(200, Json{{"note", note}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/notes/update", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            // Looked up and changed within one callback, which keeps the pointer valid for the
            // answer too. Only the body is replaced: the note keeps its createdAt and its place in
            // the list, so editing an old note does not move it to the top.
            Json* note = find_note(data, text_of(body, "cuid"));
            if (!note)
                return service_error(404, "NOT_FOUND", "Note not found");
            (*note)["body"] = body.value("body", "");
            // Answers with the complete note after the change, in the same {"note": ...} form as
            // create, so a client can replace its own copy in either case.
            return Answer::json(200, Json{{"note", *note}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/notes/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            auto& notes = data["notes"];
            // Written with iterators because erase needs one; find_note gives a pointer, which
            // would not do.
            for (auto it = notes.begin(); it != notes.end(); ++it)
                if (text_of(*it, "cuid") == text_of(body, "cuid")) {
                    // Erasing invalidates the iterator, so the callback returns at once instead of
                    // going on to ++it. At most one note is removed per call.
                    notes.erase(it);
                    // Success has no content to return. Removing the same cuid a second time finds
                    // nothing and answers 404, so a client that retries should expect that.
                    return Answer{.status = 204};
                }
            return service_error(404, "NOT_FOUND", "Note not found");
        });
    }));
    s.route(Role::Api, "GET", "/v1/briefs", authorized([](Standin& s, const Request& request) {
        // More than the 18 sample stories, so a request without a limit gets the whole brief.
        size_t limit = 50;
        for (const auto& [key, value] : form_decode(request.query))
            if (key == "limit") {
                // stoul throws both for text that does not start with a number and for one too
                // large to hold. Both become a 400 here; otherwise the exception would leave the
                // handler. An empty value, as in "limit=", takes the same path.
                try {
                    limit = std::stoul(value);
                } catch (...) {
                    return service_error(400, "BAD_REQUEST", "limit must be a number");
                }
            }
        return s.with_data([&](Json& data) {
            // Copies stories from the front until the limit is reached, so a small limit keeps the
            // newest ones: with 3, the three stories dated today. A limit of 0 gives an empty
            // list, and one above the number of stories gives them all.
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
            // The request body is stored as sent, without checking it against the stories, so a
            // test can compare exactly what the app reported and in which order. Repeated calls
            // add repeated entries.
            data["briefsRead"].push_back(body);
            return Answer::json(200, Json{{"ok", true}});
        });
    }));
}

TAVLO_STANDIN_ROUTES(notes, install);

}  // namespace
}  // namespace tavlo::standin
