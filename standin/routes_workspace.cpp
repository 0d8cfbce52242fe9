// Stand-in endpoints for the project workspace: the chat (an event stream) and its history, the
// uploaded documents, artifact templates, artifacts, briefing and generation (an event stream).
//
// Sample data: "chat" (project uuid to turns), "documents" (array shared with the transfer routes,
// each with its "projectUuid"), "artifactTemplates", "artifacts" (array, each with "projectUuid"),
// "briefings" (artifact cuid to briefing turns).

#include <cctype>
#include <string>

#include "standin/service_routes.h"

namespace tavlo::standin {
namespace {

using namespace std::chrono_literals;


// Keyed by project uuid. The turns have the same fields as those chat_turn builds, so the history
// route returns sample and new turns in one shape. A null "documentCuid" marks a passage that is
// tied to no uploaded document, while "doc-q3" is a record in the documents below.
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

// One document for each state: finished, still being read, and failed. Only the deck gets timers,
// which install adds, so it alone among these moves on by itself; it has no "summary" yet, and
// refresh_documents writes one when its time comes.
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

// The create route copies each section's "key" and "title" from here into a new artifact, so
// section keys must be unique within a template: generate files the pending text under that key.
constexpr std::string_view kSampleTemplates = R"json([
  {"cuid": "tpl-memo", "sku": "investment-memo", "name": "Investment memo",
   "description": "A committee-ready memo: thesis, business, numbers, risks.",
   "sections": [{"key": "thesis", "title": "Thesis"}, {"key": "business", "title": "The business"},
                {"key": "financials", "title": "Financials"}, {"key": "risks", "title": "Risks"}]},
  {"cuid": "tpl-brief", "sku": "one-pager", "name": "One-pager", "description": null,
   "sections": [{"key": "overview", "title": "Overview"}, {"key": "outlook", "title": "Outlook"}]}
])json";

// The sections cover "done", "thin" and "failed". Since generate skips the first two, running it
// on this artifact rewrites only "risks".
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

// Parses one of the literals above. Each call builds a fresh tree, so the caller may change it
// freely; a syntax error in a literal throws here, when install runs, not at the first request.
Json sample(std::string_view text) { return Json::parse(text); }

// Words of a reply with their trailing space, sent as separate deltas so the page shows it growing.
std::vector<std::string> words_of(const std::string& text) {
    // Splits on the space character alone, so line breaks stay inside a piece. Empty text gives no
    // pieces.
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t space = text.find(' ', start);
        // The space stays with the word before it, so joining the pieces gives back the exact
        // text: "a b" becomes "a " and "b". Either way the end lies past the start, so the loop
        // advances.
        size_t end = space == std::string::npos ? text.size() : space + 1;
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// One canned answer: its Markdown in sentences, each sentence's cited passages, and the follow-ups.
struct CannedAnswer {
    // The chat route joins these texts with nothing between them, so each one must bring its own
    // trailing space or line breaks.
    std::vector<std::pair<std::string, Json>> sentences;  // text, citations after it
    // An answer without follow-ups leaves these as an empty array and null, the same values
    // chat_turn gives a plain turn.
    Json recommended = Json::array();
    Json suggested = nullptr;
};

// Pass nullptr as the document for a passage that comes from no upload; it becomes a JSON null, so
// the key is present in either case.
Json citation(const char* document, const char* title, const char* text) {
    return {{"documentCuid", document ? Json(document) : Json(nullptr)}, {"title", title}, {"citedText", text}};
}

// Chooses the answer by keywords in the message. The groups are tried in order and the first hit
// wins, so a question about both profit and risk gets the margin answer.
CannedAnswer answer_for(const std::string& message) {
    auto mentions = [&](std::initializer_list<const char*> words) {
        std::string lower = message;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which the bytes of UTF-8 letters can be where char is signed.
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Looks for substrings, not whole words: "debts" counts as "debt", and "asterisk" counts
        // as "risk".
        for (const char* word : words)
            if (lower.find(word) != std::string::npos)
                return true;
        return false;
    };
    // The words here must be lower case, because they are compared with the lowered message:
    // "EBIT" in a question is found as "ebit".
    if (mentions({"margin", "profit", "ebit"}))
        return {{{"Margins held up. The **EBIT margin** was 6.4% in Q3, flat on last year despite the opening costs of the Malmö hub. ",
                  Json::array({citation("doc-q3", "Interim report Q3 2026", "EBIT margin 6.4% (6.5%)."),
                               citation("doc-q3", "Interim report Q3 2026", "Start-up costs of SEK 14m for the Malmö hub.")})},
                 {"\n\n| | Q3 2026 | Q3 2025 |\n|---|---|---|\n| Net sales | SEK 2.1bn | SEK 1.9bn |\n| EBIT margin | 6.4% | 6.5% |\n\n",
                  Json::array()},
                 {"Management expects the hub to reach break-even in the second half of 2027. ",
                  Json::array({citation(nullptr, "Company profile", "Break-even for Malmö is planned for H2 2027.")})},
                 {"A comparison with Nordic peers would show whether 6.4% is good for the sector.", Json::array()}},
                Json::array({{{"sku", "peer-comparison"}, {"name", "Peer comparison"},
                              {"focus", "Margins against Nordic logistics peers"}}}),
                {{"templateSku", "investment-memo"}, {"templateName", "Investment memo"},
                 {"context", "A memo on Northwind's margins and the Malmö hub for the investment committee."}}};
    if (mentions({"risk", "debt", "threat"}))
        return {{{"The main risks are **customer concentration** — the top three customers bring 41% of sales — ",
                  Json::array({citation("doc-q3", "Interim report Q3 2026", "The three largest customers account for 41% of net sales.")})},
                 {"and the lease commitments of the new hubs, SEK 1.2bn over ten years. ",
                  Json::array({citation(nullptr, "Company profile", "Lease liabilities of SEK 1.2bn, mainly for the cold-chain hubs.")})},
                 {"Nothing in the project's material points to covenant pressure.", Json::array()}}};
    // The fallback for a message that hits no keyword, so any non-empty message gets an answer.
    return {{{"Northwind's revenue grew **11%** year on year in Q3, to SEK 2.1bn. ",
              Json::array({citation("doc-q3", "Interim report Q3 2026", "Net sales increased by 11% to SEK 2.1bn.")})},
             {"Most of the growth came from cold chain, now 18% of group sales. ",
              Json::array({citation(nullptr, "Company profile", "Cold chain is **18%** of group sales."),
                           citation("doc-q3", "Interim report Q3 2026", "Cold-chain volumes rose 34%.")})},
             {"Café and grocery customers drove the increase.", Json::array()}}};
}

// Builds a turn with every field present, null or empty where it has no value. The time is in
// milliseconds and is stored as text in whole seconds. The chat route fills in the last four
// fields afterwards for the assistant's turn.
Json chat_turn(std::string role, std::string content, Json citations, int64_t at) {
    return {{"cuid", new_cuid()}, {"role", std::move(role)}, {"content", std::move(content)},
            {"citations", std::move(citations)}, {"errorMessage", nullptr}, {"createdAt", iso_at(at)},
            {"recommendedProducts", Json::array()}, {"suggestedDocument", nullptr},
            {"model", nullptr}, {"retrievedCount", nullptr}};
}

// The answer streams as a model writes: the search first, then word by word at an uneven pace, each
// citation right after the sentence that uses it.
Answer chat(Standin& s, const Request& request) {
    // A body that is not a JSON object arrives as an empty one, so it ends in the same 400 as an
    // empty message, before anything is stored.
    Json body = body_object(request);
    const std::string project_uuid = text_of(body, "projectUuid");
    const std::string message = text_of(body, "message");
    if (message.empty())
        return service_error(400, "BAD_REQUEST", "The message is empty");
    const CannedAnswer canned = answer_for(message);
    const int64_t started = now_ms();

    // Starts with no blocks because event_stream would put the same gap before each of them; send
    // below gives every block its own delay.
    Answer answer = event_stream({}, 0ms);
    // The delay is the wait before this block, counted from the one before it, not from the start
    // of the stream.
    auto send = [&](std::chrono::milliseconds delay, std::string block) { answer.chunks.push_back({delay, std::move(block)}); };
    // A line that begins with a colon is a comment in an event stream. Clients skip it, but it
    // puts the first bytes on the wire at once.
    send(0ms, ": searching the project\n\n");
    // Gathered before the text is streamed, because the "retrieval" event goes out first and
    // already needs their number. The stored turn uses the same list.
    Json citations = Json::array();
    for (const auto& [text, cited] : canned.sentences)
        for (const auto& c : cited)
            citations.push_back(c);
    // The passage count always exceeds the citations by four: the margin answer cites three
    // passages (two, none, one, none), so it reports seven. The stored turn's "retrievedCount" is
    // worked out the same way and must stay equal.
    send(450ms, sse_block("retrieval", Json{{"passages", 4 + citations.size()}, {"documents", 2}}));
    std::string content;
    // A fixed seed, so the same message streams at the same pace on every run.
    unsigned pace = 7;
    bool first = true;
    for (const auto& [text, cited] : canned.sentences) {
        for (const auto& word : words_of(text)) {
            // A linear congruential step. It relies on unsigned arithmetic wrapping around, so the
            // type must stay unsigned.
            pace = pace * 1103515245u + 12345u;
            // The first word waits 600 ms. For later ones the upper bits of the state modulo 30
            // give 0 to 29, so the wait is 18 to 47 ms.
            send(first ? 600ms : std::chrono::milliseconds(18 + (pace >> 16) % 30), sse_block("delta", Json{{"text", word}}));
            first = false;
            // Collects exactly what the deltas carried, so the stored turn equals the text a
            // client puts together from the stream.
            content += word;
        }
        for (const auto& c : cited)
            send(10ms, sse_block("citation", Json{{"citation", c}}));
    }
    Json user_turn = chat_turn("user", message, Json::array(), started);
    // The reply is stamped a fixed three seconds after the question, however long the stream
    // takes, which keeps the two turns in order by time.
    Json turn = chat_turn("assistant", content, citations, started + 3000);
    turn["recommendedProducts"] = canned.recommended;
    turn["suggestedDocument"] = canned.suggested;
    turn["model"] = "tavlo-chat-3";
    turn["retrievedCount"] = 4 + citations.size();
    // Both turns are stored before the first block is sent, since the stream is only written after
    // this handler returns. A history read during the stream therefore shows the whole answer
    // already, and so does one after a client has hung up. A project without a chat gets one here:
    // push_back turns the new null entry into an array.
    s.with_data([&](Json& data) {
        data["chat"][project_uuid].push_back(user_turn);
        data["chat"][project_uuid].push_back(turn);
    });
    // Carries the very turn that was stored, so its cuid matches the one in a later history read.
    send(30ms, sse_block("done", Json{{"turn", turn}}));
    return answer;
}

// Uploaded documents move on by the clock: summarised a few seconds after upload, then a while in
// the search index queue ("indexing"), then ready.
void refresh_documents(Json& data, int64_t now) {
    // Nothing runs in the background: the list and get routes call this before they read, and
    // whatever has fallen due by then is applied at that moment.
    for (auto& document : data["documents"]) {
        // A missing timer reads as 0 and counts as "none". Erasing the key inside the branch makes
        // the step happen once.
        if (document.value("_summarizedAt", int64_t{0}) && now >= document["_summarizedAt"].get<int64_t>()) {
            document.erase("_summarizedAt");
            document["processingStatus"] = "completed";
            document["status"] = "ready";
            // A summary that the record already holds is kept; the made-up one only fills the gap.
            if (!document.contains("summary"))
                document["summary"] = "## " + text_of(document, "name") +
                                      "\n\nThe stand-in's summary of this upload.\n\n- What the file covers, in a sentence.\n"
                                      "- The figures it holds.\n- What it adds to the project's research.";
        }
        // Not an else of the step above: a first read long after upload takes both steps in one
        // call. The check for "completed" keeps a document that is not summarised out of the
        // index, even when its index time has passed.
        if (document.value("_indexedAt", int64_t{0}) && now >= document["_indexedAt"].get<int64_t>() &&
            document["processingStatus"] == "completed") {
            document.erase("_indexedAt");
            // The time of the read that noticed it, not the time the timer named.
            document["indexedAt"] = iso_at(now);
        }
    }
}

// Both the cuid and the project must match, so an artifact asked for under another project counts
// as missing. The pointer leads into the data's array: use it only inside the same with_data call,
// and not after adding or removing artifacts, which can move the elements.
Json* find_artifact(Json& data, const std::string& project_uuid, const std::string& cuid) {
    for (auto& artifact : data["artifacts"])
        if (text_of(artifact, "cuid") == cuid && text_of(artifact, "projectUuid") == project_uuid)
            return &artifact;
    return nullptr;
}

Answer artifact_not_found() { return service_error(404, "NOT_FOUND", "Artifact not found"); }

// Declared ahead of its body because on_artifact calls it, and a template needs such a name to be
// known where it is written.
void refresh_artifact(Json& artifact, int64_t now);

// Runs an action on the artifact named by {"projectUuid", "cuid"}.
template <typename F>
Handler on_artifact(F action) {
    // The handler keeps its own copy of the action, because it lives on in the route table long
    // after on_artifact has returned.
    return authorized([action](Standin& s, const Request& request) {
        Json body = body_object(request);
        // Finding, refreshing and acting share one with_data call, so the pointer is still valid
        // when the action runs, and the action returns the answer directly.
        return s.with_data([&](Json& data) {
            Json* artifact = find_artifact(data, text_of(body, "projectUuid"), text_of(body, "cuid"));
            if (!artifact)
                return artifact_not_found();
            // Brings the artifact up to date first, so every action sees the sections that have
            // been finished by now.
            refresh_artifact(*artifact, now_ms());
            return action(data, *artifact, body);
        });
    });
}

// Sections being written show up as they finish: their text and status are kept aside with the time
// their "section-done" event goes out, and a read after that time sees them written.
void refresh_artifact(Json& artifact, int64_t now) {
    // The "_writing" key exists only from a generate call until the read that finds its last
    // section due. Without it there is nothing to move on, so calling this on every read is
    // harmless.
    if (!artifact.contains("_writing"))
        return;
    bool pending = false;
    for (auto& section : artifact["sections"]) {
        const std::string key = text_of(section, "key");
        Json& written = artifact["_writing"];
        // Covers sections the run never touched and those an earlier read has already moved over.
        if (!written.contains(key))
            continue;
        // Each section has its own due time, so a read halfway through a run shows the first ones
        // written and the rest still "writing".
        if (now >= written[key]["at"].get<int64_t>()) {
            section["status"] = "done";
            section["markdown"] = written[key]["markdown"];
            section["errorMessage"] = nullptr;
            // Removed once moved, so the next read leaves this section alone.
            written.erase(key);
        } else
            pending = true;
    }
    // While a section is outstanding the artifact keeps its "generating" status and its old joined
    // Markdown. If generate found nothing to write, "_writing" is an empty object, the loop leaves
    // this false, and the next read completes the artifact.
    if (pending)
        return;
    artifact.erase("_writing");
    std::string markdown = "# " + text_of(artifact, "title") + "\n";
    // Joins all sections in order, also those written in earlier runs. A section whose text is
    // null keeps its heading with nothing under it.
    for (const auto& section : artifact["sections"])
        markdown += "\n## " + text_of(section, "title") + "\n\n" +
                    (section["markdown"].is_string() ? section["markdown"].get<std::string>() : "") + "\n";
    artifact["status"] = "complete";
    artifact["markdown"] = markdown;
    artifact["generatedAt"] = iso_at(now);
}

// The same text for every section apart from the title, so the length of a run depends only on how
// many sections there are and the words in their titles.
std::string section_text(const std::string& title) {
    return title + ", drawn from the project's reports and uploads: net sales reached **SEK 2.1bn** in Q3, "
           "up 11% on the year, with cold chain the fastest-growing line.\n\n- One point the material supports.\n"
           "- A second point, with its source.\n\nWhat remains open is noted where the material runs thin.";
}

// Writes every section that is not done yet, streaming "section", "delta" and "section-done" events.
Answer generate(Standin& s, const Request& request) {
    Json body = body_object(request);
    // Made before the lookup, because the blocks are added inside the with_data call, in step with
    // the due times stored there.
    Answer answer = event_stream({}, 0ms);
    auto send = [&](std::chrono::milliseconds delay, std::string block) { answer.chunks.push_back({delay, std::move(block)}); };
    const int64_t started = now_ms();
    // The return type is spelled out because the branches return different types: null stands for
    // "no such artifact", which becomes the 404 below, and an object is the data of the closing
    // event.
    Json result = s.with_data([&](Json& data) -> Json {
        Json* artifact = find_artifact(data, text_of(body, "projectUuid"), text_of(body, "cuid"));
        if (!artifact)
            return nullptr;
        // Sections of an earlier run that are due by now become "done" first and are not written
        // again. Those still outstanding are streamed anew, and their old due times are replaced.
        refresh_artifact(*artifact, started);
        // A running clock that mirrors the delays given to send: 300 for the comment block, 250
        // for a section's start, 22 for each word, 120 for its end. Change a delay and its
        // addition together, or reads and stream will disagree about when a section is finished.
        int64_t at = started + 300;
        Json writing = Json::object();
        send(300ms, ": writing\n\n");
        for (auto& section : (*artifact)["sections"]) {
            const std::string key = text_of(section, "key");
            // Every other status is written: "pending", "failed", and "writing" left from an
            // unfinished run.
            if (section["status"] == "done" || section["status"] == "thin")
                continue;
            send(250ms, sse_block("section", Json{{"key", key}, {"title", section["title"]}}));
            at += 250;
            const std::string text = section_text(text_of(section, "title"));
            for (const auto& word : words_of(text)) {
                send(22ms, sse_block("delta", Json{{"key", key}, {"markdown", word}}));
                at += 22;
            }
            send(120ms, sse_block("section-done", Json{{"key", key}}));
            at += 120;
            // The due time is when this section's "section-done" block goes out. For the sample
            // artifact only "risks" is written, with 46 words: 300 + 250 + 46 × 22 + 120 puts it
            // 1,682 ms after the start.
            writing[key] = {{"at", at}, {"markdown", text}};
            // Until the due time a read sees this status with no text; refresh_artifact puts the
            // text in afterwards.
            section["status"] = "writing";
            section["markdown"] = nullptr;
        }
        (*artifact)["_writing"] = writing;
        (*artifact)["status"] = "generating";
        // The event may say "complete" although the record still says "generating": it goes out 50
        // ms after the last block, when every due time has passed, so the next read agrees with
        // it.
        return Json{{"artifact", {{"cuid", (*artifact)["cuid"]}, {"status", "complete"}}}};
    });
    if (result.is_null())
        return artifact_not_found();
    send(50ms, sse_block("done", result));
    return answer;
}

// Fills the sample data first and then adds the routes, so a route never meets a missing key such
// as "artifacts".
void install(Standin& s) {
    s.with_data([](Json& data) {
        data["chat"] = sample(kSampleChat);
        // This array is shared with other routes, which may have put records in it already, so the
        // samples are appended. The other keys are simply set.
        if (!data["documents"].is_array())
            data["documents"] = Json::array();
        const int64_t now = now_ms();
        // Loops over copies, so the timers can be added before a record goes into the data.
        for (auto document : sample(kSampleDocuments)) {
            // The deck is still being read when the stand-in starts, and waits a while for the index.
            if (text_of(document, "cuid") == "doc-deck") {
                // Set from the current time, since the sample text can hold only fixed dates. The
                // deck is summarised 20 s after the start and indexed at 90 s.
                document["_summarizedAt"] = now + 20'000;
                document["_indexedAt"] = now + 90'000;
            }
            data["documents"].push_back(document);
        }
        data["artifactTemplates"] = sample(kSampleTemplates);
        data["artifacts"] = sample(kSampleArtifacts);
        // The key is the cuid of the sample artifact. In these nested braces a list made up only
        // of pairs that begin with a string becomes an object, and any other list becomes an
        // array.
        data["briefings"] = Json{
            {"art-memo-1",
             {{{"cuid", "b-1"}, {"role", "assistant"}, {"content", "Who is the memo for, and what should it decide?"},
               {"createdAt", "2026-12-14T16:00:00Z"}},
              {{"cuid", "b-2"}, {"role", "user"}, {"content", "The investment committee; whether to build a position."},
               {"createdAt", "2026-12-14T16:01:00Z"}}}}};
    });

    // Patterns must match the whole path, so this route does not also catch
    // "/v1/projects/chat/history", and the order of the two does not matter.
    s.route(Role::Api, "POST", "/v1/projects/chat", authorized(chat));
    s.route(Role::Api, "POST", "/v1/projects/chat/history", authorized([](Standin& s, const Request& request) {
        const std::string uuid = text_of(body_object(request), "projectUuid");
        // A project without a chat gets an empty list, not a 404. Unlike [], value() does not add
        // the missing key to the data.
        return s.with_data([&](Json& data) { return Answer::json(200, Json{{"turns", data["chat"].value(uuid, Json::array())}}); });
    }));

    s.route(Role::Api, "POST", "/v1/documents/list", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            refresh_documents(data, now_ms());
            Json documents = Json::array();
            // At most 200 documents when the body names no limit. A limit that is not a number
            // throws, which the authorized wrapper turns into a 400.
            size_t limit = body.value("limit", 200);
            for (const auto& document : data["documents"]) {
                if (text_of(document, "projectUuid") != text_of(body, "projectUuid") || documents.size() >= limit)
                    continue;
                // A copy, so dropping the summary here leaves the stored record whole; the get
                // route still returns it.
                Json listed = public_view(document);
                listed.erase("summary");
                documents.push_back(listed);
            }
            return Answer::json(200, Json{{"documents", documents}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/documents/get", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            // Refreshes on its own account, so a client that polls only this route sees a document
            // move on too.
            refresh_documents(data, now_ms());
            for (const auto& document : data["documents"])
                if (text_of(document, "cuid") == text_of(body, "cuid") &&
                    text_of(document, "projectUuid") == text_of(body, "projectUuid"))
                    return Answer::json(200, Json{{"document", public_view(document)}});
            return service_error(404, "NOT_FOUND", "Document not found");
        });
    }));
    s.route(Role::Api, "POST", "/v1/documents/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            auto& documents = data["documents"];
            for (auto it = documents.begin(); it != documents.end(); ++it)
                if (text_of(*it, "cuid") == text_of(body, "cuid")) {
                    // Erasing makes the iterator invalid, so the loop must be left at once, as the
                    // return does.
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
            // One time for the whole list, so all artifacts are judged at the same moment.
            const int64_t now = now_ms();
            for (auto& artifact : data["artifacts"])
                if (text_of(artifact, "projectUuid") == uuid) {
                    // Changes the stored artifact, not the copy sent out, so a finished section
                    // stays finished for later reads.
                    refresh_artifact(artifact, now);
                    artifacts.push_back(public_view(artifact));
                }
            return Answer::json(200, Json{{"artifacts", artifacts}});
        });
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/get",
            on_artifact([](Json&, Json& artifact, const Json&) { return Answer::json(200, Json{{"artifact", public_view(artifact)}}); }));
    s.route(Role::Api, "POST", "/v1/artifacts/create", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            for (const auto& tpl : data["artifactTemplates"]) {
                if (text_of(tpl, "cuid") != text_of(body, "templateCuid"))
                    continue;
                Json sections = Json::array();
                // Every section starts as "pending" without text, which is what generate looks
                // for: a new "one-pager" has two sections to write.
                for (const auto& section : tpl["sections"])
                    sections.push_back({{"key", section["key"]}, {"title", section["title"]}, {"status", "pending"},
                                        {"markdown", nullptr}, {"errorMessage", nullptr}, {"gapNote", nullptr},
                                        {"citations", Json::array()}});
                // Has the same fields as the sample artifact, so clients see one shape. The title
                // falls back to the template's name when the body has none.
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
        // A missing title becomes an empty one. A title that is not text throws before the
        // assignment, so the old one stays and the client gets a 400.
        artifact["title"] = body.value("title", "");
        return Answer::json(200, Json{{"artifact", public_view(artifact)}});
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/remove", authorized([](Standin& s, const Request& request) {
        Json body = body_object(request);
        return s.with_data([&](Json& data) {
            auto& artifacts = data["artifacts"];
            for (auto it = artifacts.begin(); it != artifacts.end(); ++it)
                if (text_of(*it, "cuid") == text_of(body, "cuid")) {
                    // As with documents, the iterator is invalid from here on, so the search ends
                    // with this return.
                    artifacts.erase(it);
                    return Answer::json(200, Json{{"removed", true}});
                }
            return artifact_not_found();
        });
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/brief", on_artifact([](Json& data, Json& artifact, const Json& body) {
        // The first message of a briefing creates the entry as null, and push_back then makes it
        // an array.
        auto& turns = data["briefings"][text_of(artifact, "cuid")];
        turns.push_back({{"cuid", new_cuid()}, {"role", "user"}, {"content", text_of(body, "message")},
                         {"createdAt", iso_now()}});
        turns.push_back({{"cuid", new_cuid()}, {"role", "assistant"},
                         {"content", "Thanks. I have enough to write it; a **peer comparison** would sharpen the risks."},
                         {"createdAt", iso_now()}});
        artifact["status"] = "briefing";
        // The reply lists only key and title, as an outline of what will be written, without text
        // or status.
        Json sections = Json::array();
        for (const auto& section : artifact["sections"])
            sections.push_back({{"key", section["key"]}, {"title", section["title"]}});
        // One message is enough: the briefing is reported complete after every turn, with the same
        // suggestion each time.
        return Answer::json(200, Json{{"complete", true}, {"sections", sections},
                                      {"suggestions",
                                       {{{"sku", "peer-comparison"}, {"name", "Peer comparison"},
                                         {"why", "The risks section has no peer data."}, {"orderable", true},
                                         {"blockedReason", nullptr}}}}});
    }));
    s.route(Role::Api, "POST", "/v1/artifacts/brief/history", on_artifact([](Json& data, Json& artifact, const Json&) {
        // Reads without creating an entry, so an artifact that was never briefed shows no turns,
        // just the opener.
        return Answer::json(200, Json{{"turns", data["briefings"].value(text_of(artifact, "cuid"), Json::array())},
                                      {"opener", "What should this document help you decide?"}});
    }));
    // Not wrapped in on_artifact: generate has to build its stream alongside the lookup and finds
    // the artifact itself.
    s.route(Role::Api, "POST", "/v1/artifacts/generate", authorized(generate));
}

TAVLO_STANDIN_ROUTES(workspace, install);

}  // namespace
}  // namespace tavlo::standin
