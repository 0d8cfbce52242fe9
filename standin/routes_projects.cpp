// Stand-in endpoints for projects, the intake interview, company resolution (an event stream),
// monitors, the watchlist, and the site icons of the local favicon service.
//
// Sample data: "projects" (array of projects with their primary entities), "monitors" (project uuid
// to monitor items), "watchlist" (array of entries).

#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "common/crypto.h"
#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

using namespace std::chrono_literals;

// The uuids of the first two projects are also keys in kSampleMonitors, so change them together.
// The topic project has a null primaryEntity and no vectorStore, which gives clients a case where
// both are absent.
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

// The monitors are keyed by project uuid, not by their own. The topic project has no key here, so
// its monitor list comes back empty. The monitor m-02 is still "creating" and has no recentEvents.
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

// Names and domains repeat those of the sample projects, so an entry and a project can be matched
// by domain.
constexpr std::string_view kSampleWatchlist = R"json([
  {"uuid": "w-01", "name": "Northwind Logistics AB", "location": "Sweden", "domain": "northwind.example"},
  {"uuid": "w-02", "name": "Helio Grid Storage Ltd", "location": "United Kingdom", "domain": "heliogrid.example"}
])json";

// Parsing throws on malformed JSON, so a slip in one of the literals above shows up when install
// runs, not at a later request.
Json sample(std::string_view text) { return Json::parse(text); }

// Scans in order and returns the first match as a pointer into the list itself, or null. The
// pointer stays good only while the list is not changed, so the handlers use it inside the
// with_data callback and copy the item into the reply there.
Json* find_by(Json& list, const char* key, const std::string& value) {
    for (auto& item : list)
        if (item.is_object() && text_of(item, key) == value)
            return &item;
    return nullptr;
}

// Paging over a list with the cursor as the decimal offset of the next item.
Json page_of(const Json& list, const Json& body) {
    // A request without a limit gets pages of up to 100 items.
    size_t limit = body.value("limit", 100);
    size_t offset = 0;
    if (body.contains("cursor") && body["cursor"].is_string()) {
        try {
            // std::stoul throws on text that does not start with a number and on values out of
            // range. Both cases land in the catch and restart at the first item instead of failing
            // the request.
            offset = std::stoul(body["cursor"].get<std::string>());
        } catch (...) {
            offset = 0;
        }
    }
    Json items = Json::array();
    // An offset at or past the end skips the loop, which gives an empty page and a null cursor.
    // With the three sample projects and a limit of 2, the first page holds items 0 and 1 and the
    // cursor "2"; the second holds item 2, and next is 3, so its cursor is null.
    for (size_t i = offset; i < list.size() && items.size() < limit; ++i)
        items.push_back(list[i]);
    // Computed from the items actually taken, not from the limit, so a short last page ends
    // exactly at the list size and yields null.
    size_t next = offset + items.size();
    return Json{{"items", items}, {"nextCursor", next < list.size() ? Json(std::to_string(next)) : Json(nullptr)}};
}

// ---- company resolution -------------------------------------------------------------------------
//
// Sample companies the registers "know", by web domain. A resolution walks: a name without a domain
// asks for the website (or, for "Northwind", offers several candidates); a domain, a picked
// candidate or "I don't know" resolves; a name containing "obscura" is found nowhere.

struct KnownCompany {
    // The prefix "cand-nw" carries meaning: resolve_turn offers the rows that have it as the
    // candidates for "Northwind". Clients send the full value back as selectedUuid.
    const char* uuid;
    const char* domain;
    const char* name;
    const char* legal_name;
    const char* country;
    const char* listing_status;  // public, private, subsidiary
    // This field, not listing_status, decides whether the code treats a company as listed.
    const char* ticker;          // empty when not listed
    // Read only when ticker is filled, so it may stay empty for the other rows.
    const char* mic;
    // An empty category becomes a null productCategory in the candidate list.
    const char* category;
    const char* description;
};

// Row order is the order in which candidates are offered. The step text in resolve_turn says that
// three companies carry the Northwind name, so adding or removing a "cand-nw" row means changing
// that text too.
constexpr KnownCompany kKnownCompanies[] = {
    {"cand-nw-log", "northwind.example", "Northwind Logistics", "Northwind Logistics AB", "SE", "public", "NWL", "XSTO",
     "Logistics", "Contract logistics and cold-chain warehousing across the Nordics."},
    {"cand-nw-trd", "northwind-traders.example", "Northwind Traders", "Northwind Traders Inc", "US", "private", "", "",
     "Wholesale", "Speciality food wholesaler supplying restaurants on the US east coast."},
    {"cand-nw-fjd", "northwindfjord.example", "Northwind Fjord Shipping", "Northwind Fjord Shipping AS", "NO", "subsidiary",
     "", "", "", "Coastal short-sea shipping; part of the Fjordline group."},
    {"cand-helio", "heliogrid.example", "Helio Grid Storage", "Helio Grid Storage Ltd", "GB", "private", "", "", "Energy",
     "Utility-scale battery storage developer."},
};

// Compares the key with one column, chosen by by_uuid. An empty key matches no row, because each
// row fills both columns; resolve_turn relies on that when no candidate was picked.
const KnownCompany* known_by(const std::string& key, bool by_uuid) {
    for (const auto& company : kKnownCompanies)
        if (key == (by_uuid ? company.uuid : company.domain))
            return &company;
    return nullptr;
}

// Wraps a single value with its origin, so a client can show where each field came from. Note and
// warn are present as null when not given, which keeps the shape the same for each field.
Json fact(Json value, const char* source, Json note = nullptr, Json warn = nullptr) {
    return Json{{"value", std::move(value)}, {"source", source}, {"note", std::move(note)}, {"warn", std::move(warn)}};
}

Json resolved_known(const KnownCompany& c) {
    // The ticker decides: a listed company gets "vesk" as the source of its listing fields, while
    // the others get null values with the source "none". For "cand-helio" the ticker is empty, so
    // primaryTicker, primaryExchangeMic and listingCountry are all null, yet listingStatus still
    // reads "private" from the registry.
    const bool listed = c.ticker[0] != '\0';
    Json fields = {
        {"displayName", fact(c.name, "registry")},
        {"legalEntityName", fact(c.legal_name, "registry")},
        {"incorporationCountry", fact(c.country, "registry")},
        {"domain", fact(c.domain, "fetched", "Their site's imprint names the same legal entity.")},
        {"listingStatus", fact(c.listing_status, listed ? "vesk" : "registry")},
        {"primaryTicker", listed ? fact(c.ticker, "vesk") : fact(nullptr, "none")},
        {"primaryExchangeMic", listed ? fact(c.mic, "vesk") : fact(nullptr, "none")},
        {"listingCountry", listed ? fact(c.country, "vesk") : fact(nullptr, "none")},
    };
    Json secondary = Json::array();
    // The comparison goes through std::string because comparing two const char pointers would
    // compare addresses, not text.
    if (std::string(c.uuid) == "cand-nw-log")
        secondary.push_back({{"ticker", "NWL B"}, {"mic", "XSTO"}, {"kind", "share class"}});
    Json unresolved = Json::array();
    // Only a subsidiary leaves a question open; for the other statuses the list is sent empty
    // rather than left out.
    if (std::string(c.listing_status) == "subsidiary")
        unresolved.push_back("Who ultimately owns the parent company");
    return Json{{"fields", fields},          {"registryBacked", true},      {"description", c.description},
                {"warnings", Json::array()}, {"unresolved", unresolved}, {"secondaryListings", secondary}};
}

// A company no register confirms: what the web site says, marked as the model's reading.
Json resolved_unconfirmed(const std::string& name, const std::string& domain) {
    // The legal name is simply the typed name plus " Ltd", with a warning attached. The ticker,
    // exchange and listing country keys are left out altogether here, unlike in resolved_known;
    // listing_from turns such absent keys into null.
    Json fields = {
        {"displayName", fact(name, "user")},
        {"legalEntityName", fact(name + " Ltd", "model", nullptr, "Not found in a register; read from their website.")},
        {"incorporationCountry", fact(nullptr, "none")},
        {"domain", domain.empty() ? fact(nullptr, "model") : fact(domain, "user")},
        {"listingStatus", fact("unknown", "model")},
    };
    return Json{{"fields", fields},
                {"registryBacked", false},
                {"description", nullptr},
                {"warnings", Json::array({"No register entry matches this name; check the legal entity before you rely on it."})},
                {"unresolved", Json::array({"Country of incorporation", "Whether it is listed"})},
                {"secondaryListings", Json::array()}};
}

std::string lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, and a plain char may be
    // negative for UTF-8 bytes, hence the cast to unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A loose test: one dot somewhere and no space. "northwind.example" and a full URL pass,
// "Northwind Logistics" does not. Both the resolution and the intake depend on it.
bool looks_like_domain(const std::string& text) {
    return text.find('.') != std::string::npos && text.find(' ') == std::string::npos;
}

// A domain as the user may type it: without scheme, "www." and path.
std::string bare_domain(std::string text) {
    // Lowercasing comes first so that the prefixes below match however the user typed them.
    text = lower(text);
    for (const char* prefix : {"https://", "http://", "www."})
        if (text.rfind(prefix, 0) == 0)
            text.erase(0, std::string_view(prefix).size());
    // Cutting at the first slash works only now that the scheme, with its own slashes, is gone.
    // Without a slash, find returns npos and the whole text is kept.
    return text.substr(0, text.find('/'));
}

Json step(std::string detail, std::string summary) { return Json{{"detail", std::move(detail)}, {"summary", std::move(summary)}}; }

// The outcome of one turn: the activity steps to play in order, and the final message. The trace
// is not yet in done; resolve adds it.
struct Resolution {
    std::vector<Json> steps;
    Json done;
};

// Works out one turn from the request alone, since nothing is kept between turns; the client
// repeats its input and sends back the state it was given. The branches run from the most specific
// evidence to the least: a picked candidate, then a domain, then the special names, then the
// user's answer, and last the website question.
Resolution resolve_turn(const Json& body) {
    const std::string input = text_of(body, "input");
    const std::string answer = text_of(body, "answer");
    const std::string selected = text_of(body, "selectedUuid");
    // Only the presence of a state is tested, not its value. That is enough to tell an opening
    // request from a reply.
    const bool first = text_of(body, "state").empty();
    std::string domain = bare_domain(text_of(body, "domain"));
    if (domain.empty() && looks_like_domain(answer))
        domain = bare_domain(answer);

    Resolution r;
    auto resolved = [&](Json candidate) {
        r.done = {{"status", "resolved"}, {"candidate", std::move(candidate)}, {"state", "st-resolved"}};
    };
    // Used for the first question and for repeating it after an unhelpful answer. Both set the
    // same state, so the next request is read as a reply either way.
    auto ask_website = [&](std::string found) {
        r.done = {{"status", "question"},
                  {"question",
                   {{"found", std::move(found)},
                    {"why", "The website tells companies with similar names apart, and it usually states the legal name."},
                    {"ask", "What is " + input + "'s website?"},
                    {"shortcuts", Json::array({"I don't know"})}}},
                  {"state", "st-website"}};
    };

    // A selectedUuid that is not in the table gives null here and falls through to the other
    // branches, as if nothing had been picked.
    if (const KnownCompany* picked = known_by(selected, true)) {
        r.steps = {step("Opening the register entry", picked->legal_name), step("Checking the website", picked->domain),
                   step("Reading the listing", picked->ticker[0] ? picked->mic : "Not listed")};
        resolved(resolved_known(*picked));
    } else if (!domain.empty()) {
        r.steps = {step("Reading the request", "\"" + input + "\""), step("Searching company registers", "38 countries"),
                   step("Checking the website", domain)};
        // A domain in the table brings the full register record, whatever name was typed. For a
        // domain that is not there, the typed input becomes the company name of the unconfirmed
        // result.
        if (const KnownCompany* known = known_by(domain, false))
            resolved(resolved_known(*known));
        else
            resolved(resolved_unconfirmed(input, domain));
    } else if (first && lower(input).find("obscura") != std::string::npos) {
        r.steps = {step("Reading the request", "\"" + input + "\""), step("Searching company registers", "38 countries"),
                   step("Searching company registers", "38 countries"), step("Searching the web", "No matching website")};
        // This outcome carries no state, unlike the other statuses, so it does not hand the client
        // anything to continue with.
        r.done = {{"status", "not_found"},
                  {"reason", "No company called \u201c" + input +
                                 "\u201d in the registers we search, and no website to check it against."}};
    } else if (first && lower(input).find("northwind") != std::string::npos) {
        r.steps = {step("Reading the request", "\"" + input + "\""), step("Searching company registers", "38 countries"),
                   step("Comparing matches", "3 companies carry the name")};
        Json candidates = Json::array();
        for (const auto& c : kKnownCompanies)
            if (std::string(c.uuid).rfind("cand-nw", 0) == 0)
                candidates.push_back({{"uuid", c.uuid},
                                      {"name", c.legal_name},
                                      {"website", std::string(c.uuid) == "cand-nw-fjd" ? Json(nullptr) : Json(c.domain)},
                                      {"productCategory", c.category[0] ? Json(c.category) : Json(nullptr)}});
        r.done = {{"status", "ambiguous"},
                  {"question", "Several companies are called Northwind. Which one do you mean?"},
                  {"candidates", candidates},
                  {"state", "st-candidates"}};
    } else if (!first && lower(answer).find("know") != std::string::npos) {
        r.steps = {step("Searching the web", "\"" + input + "\""), step("Reading what their site says", "No register match")};
        resolved(resolved_unconfirmed(input, ""));
    } else if (first) {
        r.steps = {step("Reading the request", "\"" + input + "\""), step("Searching company registers", "38 countries")};
        ask_website("I found a few registrations that could be " + input + ".");
    } else {
        r.steps = {step("Reading your answer", "\"" + answer + "\"")};
        ask_website("That did not narrow it down.");
    }
    return r;
}

// The resolution stream: a comment, each activity step after a pause (registers are slow), then the
// answer with the whole trace.
Answer resolve(Standin&, const Request& request) {
    Resolution r = resolve_turn(body_object(request));
    // Must be set before done is serialised below. The client thus gets the same steps twice: one
    // by one as activity events, and together in the final message.
    r.done["trace"] = r.steps;
    Answer answer = event_stream({": resolution started\n\n"}, 0ms);
    // The pauses are reused in a cycle through the modulo, so a trace of more than four steps
    // stays within the array. The four steps of the "obscura" case add up to 3050 ms, plus 500 ms
    // before the done event.
    const std::chrono::milliseconds pauses[] = {350ms, 900ms, 700ms, 1100ms};
    for (size_t i = 0; i < r.steps.size(); ++i)
        answer.chunks.push_back({pauses[i % std::size(pauses)], sse_block("activity", r.steps[i])});
    answer.chunks.push_back({500ms, sse_block("done", r.done)});
    return answer;
}

// ---- intake interview ---------------------------------------------------------------------------
//
// Turn one asks what the user is deciding. Turn two decides: a market or industry becomes a research
// brief; anything else is a company, asked about once more (the page answers that one itself).

constexpr std::string_view kAutoAnswer = "A general overview \u2014 the basics of the business.";
// Marks the transcript line that carries the subject from one turn to the next. Spoken lines start
// with "user: " or "assistant: ", so what a user types is not mistaken for it.
constexpr std::string_view kSubjectMark = "subject: ";

// Cuts the message at each separator in turn, then trims trailing space and limits the length.
// "Northwind Logistics, their debt" gives "Northwind Logistics". The domain test is repeated on
// the shortened text: in "northwind.example, pricing" the comma cut comes first, and what remains
// looks like a domain, so its dot is kept.
std::string subject_name(std::string message) {
    for (const char* cut : {",", " \u2014 ", " - ", "."})
        if (auto at = message.find(cut); at != std::string::npos && at > 0 && !looks_like_domain(message))
            message.erase(at);
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return message.size() > 60 ? message.substr(0, 60) : message;
}

Json company_plan(const std::string& subject) {
    // A domain is filled in only if the user gave one as the subject; a plain name such as
    // "Northwind" leads to a null subjectDomain.
    const std::string domain = looks_like_domain(subject) ? bare_domain(subject) : "";
    return Json{
        {"kind", "plan"},
        {"subjectKind", "company"},
        {"subjectName", subject},
        {"subjectDomain", domain.empty() ? Json(nullptr) : Json(domain)},
        {"projectTitle", subject + " \u2014 company review"},
        {"rationale", "You want the basics of " + subject +
                          ": who they are, how they are owned and how they are doing. A company profile covers that, and "
                          "a peer comparison shows where they stand."},
        {"recommendations",
         {{{"sku", "company-profile"}, {"name", "Company profile"}, {"why", "The basics first."},
           {"prefill", {{"focus", "Business model and recent results"}}}, {"fromCents", 4900}, {"type", "research"},
           {"variablePrice", false}, {"orderable", true}, {"blockedReason", nullptr}},
          {{"sku", "peer-comparison"}, {"name", "Peer comparison"}, {"why", "Where they stand against their rivals."},
           {"prefill", Json::object()}, {"fromCents", 9900}, {"type", "research"}, {"variablePrice", true},
           {"orderable", true}, {"blockedReason", nullptr}}}},
    };
}

Json topic_plan(const std::string& subject) {
    // The second recommendation shows the blocked case: orderable is false, the price is null and
    // blockedReason says why. In the orderable ones blockedReason is null.
    return Json{
        {"kind", "plan"},
        {"subjectKind", "topic"},
        {"subjectName", subject},
        {"subjectDomain", nullptr},
        {"projectTitle", subject},
        {"rationale", "Size the market, name who buys and who sells, and follow the rules that shape it."},
        {"recommendations",
         {{{"sku", "peer-comparison"}, {"name", "Peer comparison"}, {"why", "The companies that lead the market."},
           {"prefill", {{"market", subject}}}, {"fromCents", 9900}, {"type", "research"}, {"variablePrice", true},
           {"orderable", true}, {"blockedReason", nullptr}},
          {{"sku", "credit-analyst"}, {"name", "Credit analyst"}, {"why", "How leveraged the main players are."},
           {"prefill", Json::object()}, {"fromCents", nullptr}, {"type", "analyst"}, {"variablePrice", false},
           {"orderable", false}, {"blockedReason", "Coming in January"}}}},
    };
}

// A substring test on the lowercased message, so "Markets" and "marketing" count as well as
// "market".
bool is_topic(const std::string& message) {
    const std::string text = lower(message);
    for (const char* word : {"market", "industry", "sector", "trend"})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

// Holds no session: the transcript comes in with the request, is extended with this turn and goes
// back in the reply, and the client has to return it unchanged for the next turn to make sense.
Json interview_turn(Json transcript, const std::string& message) {
    transcript.push_back("user: " + message);
    // Captures the transcript by reference and copies it into the answer when called, so each
    // branch has to push its own lines before calling reply.
    auto reply = [&](Json answer) {
        answer["transcript"] = transcript;
        return answer;
    };
    // The user's line has just been added, so a size of one means that the transcript arrived
    // empty. The first message is recorded but not examined: even a clear subject gets the general
    // question.
    if (transcript.size() == 1) {
        const std::string question = "What are you deciding, and which company or market does it concern?";
        transcript.push_back("assistant: " + question);
        return reply({{"kind", "question"}, {"text", question}, {"subjectKind", nullptr}, {"subjectName", nullptr}});
    }
    std::string subject;
    // Keeps the last marked line, so a subject named later replaces an earlier one. The type check
    // comes first because get would throw on an element that is not a string.
    for (const auto& line : transcript)
        if (line.is_string() && line.get<std::string>().rfind(kSubjectMark, 0) == 0)
            subject = line.get<std::string>().substr(kSubjectMark.size());
    // Only this exact text, sent after a subject is known, produces the company plan. Any other
    // message goes on to the tests below and is read as a new topic or company.
    if (!subject.empty() && message == kAutoAnswer) {
        transcript.push_back("assistant: plan");
        return reply(company_plan(subject));
    }
    if (is_topic(message)) {
        transcript.push_back("assistant: plan");
        return reply(topic_plan(subject_name(message)));
    }
    subject = subject_name(message);
    const std::string question = "What should the research on " + subject + " cover first?";
    // Stored so that the loop above finds the subject on the next turn; without this line the
    // automatic answer would itself be taken for a subject.
    transcript.push_back(std::string(kSubjectMark) + subject);
    transcript.push_back("assistant: " + question);
    return reply({{"kind", "question"}, {"text", question}, {"subjectKind", "company"}, {"subjectName", subject}});
}

// ---- site icons -----------------------------------------------------------------------------------
//
// The favicon service of the local build: a small coloured square per host, so monitor citations
// show icons without leaving the machine.

constexpr std::string_view kIcons[] = {
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAIUlEQVR42mNgGDSALzvmPyl4kBuAC4waQE8DhmhCGjAAAP41VPAaEotzAAAAAElFTkSuQmCC",
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAIUlEQVR42mNgGDRANfn1f1LwIDcAFxg1gJ4GDNGENGAAAFohl5hq6CB2AAAAAElFTkSuQmCC",
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAJElEQVR42mNgGDTgkCPPf1LwIDfg/9urWPGoAfQ0YIgmpAEDAAwPZPgmKDANAAAAAElFTkSuQmCC",
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAJElEQVR42mNgGDSgxurtf1LwIDfg7ct/WPGoAfQ0YIgmpAEDAPBqphRf4FkFAAAAAElFTkSuQmCC",
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAJElEQVR42mNgGDRAtMH2Pyl4kBtw589zrHjUAHoaMEQT0oABAL6nSvRQne+GAAAAAElFTkSuQmCC",
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAJElEQVR42mNgGDRgn5DNf1LwIDfg/5NnWPGoAfQ0YIgmpAEDAKp6ZNQnnUMSAAAAAElFTkSuQmCC",
};

Answer site_icon(Standin&, const Request& request) {
    const std::string& host = request.captures.empty() ? request.path : request.captures[0];
    // A polynomial hash whose overflow is harmless, since unsigned arithmetic wraps. The same host
    // gets the same icon on each request: "ab" hashes to 97 * 31 + 98 = 3105, and 3105 % 6 = 3
    // picks the fourth icon.
    size_t hash = 0;
    for (unsigned char c : host)
        hash = hash * 31 + c;
    // If decoding fails, the reply is still a 200 with an empty body.
    auto png = base64_decode(kIcons[hash % std::size(kIcons)]);
    Answer answer = Answer::text(200, png.ok() ? *png : std::string(), "image/png");
    // 86400 seconds lets the browser keep an icon for a day.
    answer.headers.push_back({"cache-control", "max-age=86400"});
    return answer;
}

// The listing a created company project gets from the intake's resolved company, as the service
// derives it, so the list and the rail show ticker and verification.
Json listing_from(const Json& entity) {
    // An entity without a resolver result has nothing to derive from, so its listing becomes null.
    // The contains check has to come first, because reading a missing key from a const Json is
    // undefined.
    if (!entity.is_object() || !entity.contains("agentOutput") || !entity["agentOutput"].is_object())
        return nullptr;
    const Json& output = entity["agentOutput"];
    // Unwraps the envelope built by fact and keeps only its value, dropping source, note and warn.
    // A missing key, a field of another shape and a value that is not a string all come out as
    // null.
    auto value = [&](const char* key) -> Json {
        if (!output.contains("fields") || !output["fields"].is_object() || !output["fields"].contains(key))
            return nullptr;
        const Json& f = output["fields"][key];
        return f.is_object() && f.contains("value") && f["value"].is_string() ? f["value"] : Json(nullptr);
    };
    return Json{{"status", value("listingStatus")},
                {"ticker", value("primaryTicker")},
                {"exchangeMic", value("primaryExchangeMic")},
                {"country", value("listingCountry")},
                {"registryBacked", output.value("registryBacked", false)}};
}

void install(Standin& s) {
    // Seeds the shared data before any route is registered, so the handlers find the lists they
    // index. Later changes live only in that data; the sample literals stay as they are.
    s.with_data([](Json& data) {
        data["projects"] = sample(kSampleProjects);
        data["monitors"] = sample(kSampleMonitors);
        data["watchlist"] = sample(kSampleWatchlist);
    });

    s.route(Role::Api, "POST", "/v1/projects/list", authorized([](Standin& s, const Request& request) {
        // The body is parsed before with_data is entered; the callback then pages over the stored
        // list directly.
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
        Json entity = body.value("entity", Json());
        // A listing sent by the client is kept. The object check also protects topic projects:
        // assigning a key to a null Json would turn it into an object, and their primaryEntity
        // would no longer be null.
        if (entity.is_object() && !entity.contains("listing"))
            entity["listing"] = listing_from(entity);
        // Name and subjectKind fall back to defaults when they are missing and also when they are
        // not strings, so a malformed field does not fail the request.
        Json project = {{"uuid", new_uuid()},
                        {"name", body.value("name", Json()).is_string() ? body["name"] : Json("Untitled project")},
                        {"createdAt", iso_now()},
                        {"scope", "personal"},
                        {"subjectKind", body.value("subjectKind", Json()).is_string() ? body["subjectKind"] : Json("company")},
                        {"primaryEntity", entity},
                        {"vectorStore", {{"status", "creating"}, {"desiredState", "present"}}}};
        return s.with_data([&](Json& data) {
            // New projects go to the front, so they appear on the first page of the list.
            data["projects"].insert(data["projects"].begin(), project);
            // A new project starts with one monitor in the "creating" state, stored under the
            // project's uuid, which is the key that monitors/list looks up.
            data["monitors"][project["uuid"].get<std::string>()] =
                Json::array({{{"uuid", new_uuid()}, {"status", "creating"}}});
            return Answer::json(200, Json{{"project", project}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/remove", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "uuid");
        return s.with_data([&](Json& data) {
            auto& projects = data["projects"];
            for (auto it = projects.begin(); it != projects.end(); ++it) {
                if (text_of(*it, "uuid") == uuid) {
                    // The erase invalidates the iterator, so the callback returns at once instead
                    // of going on with the loop.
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
            // A uuid without monitors, even one that belongs to no project, gets an empty list and
            // not a 404.
            return Answer::json(200, Json{{"items", data["monitors"].value(uuid, Json::array())}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/projects/intake", authorized([](Standin&, const Request& request) {
        Json body = body_object(request);
        // A missing transcript starts a new interview. One that is present but not an array, null
        // included, is refused below, because interview_turn appends to it.
        Json transcript = body.value("transcript", Json::array());
        if (!transcript.is_array())
            return service_error(400, "BAD_REQUEST", "transcript must be a list");
        return Answer::json(200, interview_turn(std::move(transcript), text_of(body, "message")));
    }));
    s.route(Role::Api, "POST", "/v1/entities/resolve", authorized(resolve));
    // Registered for the Site role and without authorized, unlike the routes around it. The
    // capture takes what stands before ".ico", so "/ip3/northwind.example.ico" gives the host
    // "northwind.example", which site_icon reads as captures[0].
    s.route(Role::Site, "GET", R"(/ip3/([^/]+)\.ico)", site_icon);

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
        // Assigned after the body has been read, so a uuid sent by the client is overwritten. The
        // other fields are stored as they came.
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
                    // Leaving the loop right after the erase matters, since the iterator is no
                    // longer valid.
                    list.erase(it);
                    break;
                }
            // Removing an entry that is not there reports success too, so a repeated request is
            // harmless; projects/remove answers 404 in that case.
            return Answer::json(200, Json{{"removed", true}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/watchlist/resolve", authorized([](Standin&, const Request& request) {
        Json body = body_object(request);
        // A fixed reply that looks nothing up: the name and location are echoed, with null for a
        // missing location, and the domain and confidence are the same for any input.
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
