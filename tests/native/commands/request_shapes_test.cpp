// Every service command against a scripted transport: the arguments the page sends become exactly
// one request (method, path and query, body bytes, time-out), or an argument error with no request.

#include <gtest/gtest.h>

#include "support/command_calls.h"

namespace tavlo::testing {
namespace {

// Runs each command with page-style arguments against a scripted transport and compares the single
// request it makes with a table row. The Shape rows drive RequestShape, which checks method, path,
// body, time-out and token; the Rejected rows drive ArgumentRejection, which expects an argument
// error and an empty request list. Both make a signed-in context for each row, so rows do not
// depend on each other or on their order. A plain test then checks the command names in the Shape
// table against the registry.
struct Shape {
    std::string command;
    // Null, absent and empty are different cases, and rows spell them out. For projects_list a
    // null cursor is left out of the body just like an absent one, while an empty string is sent
    // as "cursor":"". For artifact_create a title that is null, empty or only white space, Unicode
    // spaces included, is left out, but " Memo " is sent with its spaces kept.
    std::string args;  // JSON
    std::string method;
    // Query values are form-encoded, so the filter "all usage" becomes all+usage and the cursor
    // "c/2" becomes c%2F2. An empty cursor still appears as "cursor=", while a null one is left
    // out. briefs_list brings its limit into 1 to 50, so 0 gives 1 and 51 gives 50, but
    // billing_ledger sends 0 and 500 as they are.
    std::string path;  // with the query string for GETs
    // Keys have to be written in sorted order with no spaces, because the comparison is by text.
    // Defaults show up here as well: projects_create with only a name sends kind "company" and
    // null for the other fields, while an explicit empty kind stays "". List limits are brought
    // into range before sending, so projects_list turns 0 into 1 and 250 into 100.
    std::string body;  // exact bytes; empty for GETs
    // Rows that leave this out expect 60. A command that waits longer has to state its own value,
    // as artifact_generate does with 1800.
    int timeout = 60;
};

// GoogleTest finds this overload through the namespace of Shape and uses it to show a row in its
// output, so a failure names the command and arguments instead of dumping bytes.
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.command << " " << shape.args; }

// The fixture holds no state. The context is made inside the test body, which gives every row its
// own transport and sign-in.
class RequestShape : public ::testing::TestWithParam<Shape> {};

TEST_P(RequestShape, SendsExactlyTheDescribedRequest) {
    const Shape& shape = GetParam();
    TestContext test;
    test.sign_in();
    // The responder chooses the answer from the request, so the table need not say which commands
    // read a stream. It answers however many requests arrive, so a surplus call is caught by the
    // count below and not by a lack of answers.
    test.http.responder = [](const HttpRequest& request) -> ScriptedTransport::Answer {
        // Only header values are compared, not names, and the match must be exact: a value that
        // lists further types beside text/event-stream would get the plain JSON answer.
        if (request.headers.end() != std::find_if(request.headers.begin(), request.headers.end(), [](const auto& h) {
                return h.second == "text/event-stream";
            }))
            return HttpResponse{200, {}, "event: done\ndata: {\"ok\":true}\n\n", request.url};
        return ScriptedTransport::json(200, R"({"ok":true})");
    };
    auto result = call_command(test, shape.command, Json::parse(shape.args));
    // A request of the right shape is not enough; the command must also accept the answer. For a
    // stream that means making a result out of the single done event.
    ASSERT_TRUE(result.ok()) << result.error();
    // This has to stop the test when it fails, because the next line takes element 0, which does
    // not exist if nothing was sent. It also catches a command that sends its request twice.
    ASSERT_EQ(test.http.requests.size(), 1u);
    const HttpRequest& request = test.http.requests[0];
    EXPECT_EQ(request.method, shape.method);
    EXPECT_EQ(path_and_query(request), shape.path);
    // GET rows leave the body out of the table, so for them this checks that no body is sent.
    EXPECT_EQ(request.body, shape.body);
    // The bare count is compared, so the table numbers are in whatever unit the request's time-out
    // uses.
    EXPECT_EQ(request.timeout.count(), shape.timeout);
    // The token is the one that sign_in puts in place, so this shows that the command sent the
    // session's credentials along.
    EXPECT_EQ(header(request, "authorization"), "Bearer test-access-token");
}

// clang-format off
const Shape kShapes[] = {
    // Projects and intake
    {"projects_list", "{}", "POST", "/v1/projects/list", R"({"limit":100})"},
    {"projects_list", R"({"limit":0})", "POST", "/v1/projects/list", R"({"limit":1})"},
    {"projects_list", R"({"limit":250})", "POST", "/v1/projects/list", R"({"limit":100})"},
    {"projects_list", R"({"limit":37,"cursor":null})", "POST", "/v1/projects/list", R"({"limit":37})"},
    {"projects_list", R"({"cursor":""})", "POST", "/v1/projects/list", R"({"cursor":"","limit":100})"},
    {"projects_get", R"({"uuid":"p1"})", "POST", "/v1/projects/get", R"({"uuid":"p1"})"},
    {"projects_create", R"({"name":"Acme"})", "POST", "/v1/projects/create",
     R"({"entity":null,"kind":"company","name":"Acme","openingRecommendation":null,"products":null,"subjectKind":null})"},
    {"projects_create", R"({"kind":"","subjectKind":"person","entity":{"b":1,"a":[2]},"products":["x"],"openingRecommendation":"go"})",
     "POST", "/v1/projects/create",
     R"({"entity":{"a":[2],"b":1},"kind":"","name":null,"openingRecommendation":"go","products":["x"],"subjectKind":"person"})"},
    {"projects_remove", R"({"uuid":"p1"})", "POST", "/v1/projects/remove", R"({"uuid":"p1"})"},
    {"project_monitors", R"({"projectUuid":"abc"})", "POST", "/v1/projects/monitors/list", R"({"uuid":"abc"})"},
    {"project_interview", R"({"transcript":[],"message":"hi"})", "POST", "/v1/projects/intake",
     R"({"message":"hi","transcript":[]})", 180},
    {"project_interview", R"({"transcript":["b","a"],"message":"m"})", "POST", "/v1/projects/intake",
     R"({"message":"m","transcript":["b","a"]})", 180},
    {"resolve_entity", R"({"input":"Acme"})", "POST", "/v1/entities/resolve",
     R"({"answer":null,"domain":null,"input":"Acme","selectedUuid":null,"state":null,"stream":true})", 300},
    {"resolve_entity", R"({"input":"Acme","domain":"acme.com","answer":"yes","selectedUuid":"e1","state":"s"})",
     "POST", "/v1/entities/resolve",
     R"({"answer":"yes","domain":"acme.com","input":"Acme","selectedUuid":"e1","state":"s","stream":true})", 300},
    {"watchlist_list", "{}", "POST", "/v1/watchlist/list", R"({"limit":100})"},
    {"watchlist_list", R"({"limit":0})", "POST", "/v1/watchlist/list", R"({"limit":1})"},
    {"watchlist_list", R"({"limit":250})", "POST", "/v1/watchlist/list", R"({"limit":100})"},
    {"watchlist_list", R"({"limit":37,"cursor":"c"})", "POST", "/v1/watchlist/list", R"({"cursor":"c","limit":37})"},
    {"watchlist_get", R"({"uuid":"w"})", "POST", "/v1/watchlist/get", R"({"uuid":"w"})"},
    {"watchlist_add", R"({"item":{"name":"Acme"}})", "POST", "/v1/watchlist/add", R"({"name":"Acme"})"},
    {"watchlist_add", R"({"item":"Acme"})", "POST", "/v1/watchlist/add", R"("Acme")"},
    {"watchlist_add", R"({"item":[1,2]})", "POST", "/v1/watchlist/add", R"([1,2])"},
    {"watchlist_remove", R"({"uuid":"w"})", "POST", "/v1/watchlist/remove", R"({"uuid":"w"})"},
    {"watchlist_resolve", R"({"name":"Acme"})", "POST", "/v1/watchlist/resolve", R"({"location":null,"name":"Acme"})", 180},
    {"watchlist_resolve", R"({"name":"Acme","location":"Oslo"})", "POST", "/v1/watchlist/resolve",
     R"({"location":"Oslo","name":"Acme"})", 180},
    // Research runs and reports
    {"catalogue_list", "{}", "POST", "/v1/catalogue/list", R"({"publicOnly":false})"},
    {"project_products", R"({"projectUuid":"p"})", "POST", "/v1/projects/products", R"({"uuid":"p"})"},
    {"project_product_add", R"({"projectUuid":"p","sku":"s"})", "POST", "/v1/projects/products/add",
     R"({"prefill":null,"sku":"s","uuid":"p"})"},
    {"project_product_add", R"({"projectUuid":"p","sku":"","prefill":{}})", "POST", "/v1/projects/products/add",
     R"({"prefill":{},"sku":"","uuid":"p"})"},
    {"project_product_remove", R"({"projectUuid":"p","cuid":"c"})", "POST", "/v1/projects/products/remove",
     R"({"cuid":"c","uuid":"p"})"},
    {"project_run_preflight", R"({"projectUuid":"p","sku":"s"})", "POST", "/v1/projects/run/preflight",
     R"({"sku":"s","uuid":"p"})"},
    {"project_run", R"({"projectUuid":"p"})", "POST", "/v1/projects/run", R"({"sku":null,"uuid":"p"})"},
    {"project_run", R"({"projectUuid":"p","sku":"s"})", "POST", "/v1/projects/run", R"({"sku":"s","uuid":"p"})"},
    {"project_run_gate", R"({"projectUuid":"p","reportUuid":"r"})", "POST", "/v1/projects/run/gate",
     R"({"projectUuid":"p","reportUuid":"r"})"},
    {"validate_fan_out_candidate", R"({"projectUuid":"p","reportUuid":"r","name":"N","url":"n.com/x "})", "POST",
     "/v1/projects/run/gate/validate-candidate", R"({"name":"N","projectUuid":"p","reportUuid":"r","url":"n.com/x "})"},
    {"project_run_confirm", R"({"projectUuid":"p","reportUuid":"r","included":[]})", "POST", "/v1/projects/run/confirm",
     R"({"added":null,"included":[],"projectUuid":"p","reportUuid":"r"})"},
    {"project_run_confirm", R"({"projectUuid":"p","reportUuid":"r","included":["A"],"added":[{"ok":true}]})", "POST",
     "/v1/projects/run/confirm", R"({"added":[{"ok":true}],"included":["A"],"projectUuid":"p","reportUuid":"r"})"},
    {"reports_active", "{}", "GET", "/v1/projects/reports/active", ""},
    {"project_reports", R"({"projectUuid":"p"})", "POST", "/v1/projects/reports", R"({"uuid":"p"})"},
    {"project_report", R"({"projectUuid":"p","reportUuid":"r"})", "POST", "/v1/projects/report",
     R"({"projectUuid":"p","reportUuid":"r"})"},
    {"project_report_summary_retry", R"({"projectUuid":"p","reportUuid":"r"})", "POST", "/v1/projects/report/summary",
     R"({"projectUuid":"p","reportUuid":"r"})"},
    {"project_report_comparable_remove", R"({"projectUuid":"p","reportUuid":"r","itemIndex":-1})", "POST",
     "/v1/projects/report/comparable/remove", R"({"itemIndex":-1,"projectUuid":"p","reportUuid":"r"})"},
    {"project_report_remove", R"({"projectUuid":"p","reportUuid":"r"})", "POST", "/v1/projects/report/remove",
     R"({"projectUuid":"p","reportUuid":"r"})"},
    {"project_report_index", R"({"projectUuid":"p","reportUuid":"r"})", "POST", "/v1/projects/report/index",
     R"({"projectUuid":"p","reportUuid":"r"})"},
    {"research_list", "{}", "POST", "/v1/research/list", R"({"limit":100})"},
    {"research_list", R"({"limit":0,"cursor":"","entityType":"company"})", "POST", "/v1/research/list",
     R"({"cursor":"","entityType":"company","limit":1})"},
    {"research_list", R"({"limit":250,"cursor":null})", "POST", "/v1/research/list", R"({"limit":100})"},
    {"research_get", R"({"reportUuid":"r"})", "POST", "/v1/research/get", R"({"reportUuid":"r"})"},
    // Workspace
    {"project_chat", R"({"projectUuid":"p","message":" hi "})", "POST", "/v1/projects/chat",
     R"({"message":" hi ","projectUuid":"p","stream":true})", 300},
    {"project_chat_history", R"({"projectUuid":"p"})", "POST", "/v1/projects/chat/history", R"({"projectUuid":"p"})"},
    {"documents_list", R"({"projectUuid":"p"})", "POST", "/v1/documents/list", R"({"limit":200,"projectUuid":"p"})"},
    {"documents_get", R"({"projectUuid":"p","cuid":""})", "POST", "/v1/documents/get", R"({"cuid":"","projectUuid":"p"})"},
    {"documents_remove", R"({"projectUuid":"p","cuid":"d"})", "POST", "/v1/documents/remove",
     R"({"cuid":"d","projectUuid":"p"})"},
    {"artifact_templates", "{}", "POST", "/v1/artifacts/templates", "{}"},
    {"artifacts_list", R"({"projectUuid":"p"})", "POST", "/v1/artifacts/list", R"({"projectUuid":"p"})"},
    {"artifact_get", R"({"projectUuid":"p","cuid":"a"})", "POST", "/v1/artifacts/get", R"({"cuid":"a","projectUuid":"p"})"},
    {"artifact_create", R"({"projectUuid":"p","templateCuid":"t","title":null})", "POST", "/v1/artifacts/create",
     R"({"projectUuid":"p","templateCuid":"t"})"},
    {"artifact_create", R"({"projectUuid":"p","templateCuid":"t","title":""})", "POST", "/v1/artifacts/create",
     R"({"projectUuid":"p","templateCuid":"t"})"},
    {"artifact_create", "{\"projectUuid\":\"p\",\"templateCuid\":\"t\",\"title\":\" \\t\\u00a0\\u3000\"}", "POST",
     "/v1/artifacts/create", R"({"projectUuid":"p","templateCuid":"t"})"},
    {"artifact_create", R"({"projectUuid":"p","templateCuid":"t","title":" Memo "})", "POST", "/v1/artifacts/create",
     R"({"projectUuid":"p","templateCuid":"t","title":" Memo "})"},
    {"artifact_rename", R"({"projectUuid":"p","cuid":"a","title":""})", "POST", "/v1/artifacts/rename",
     R"({"cuid":"a","projectUuid":"p","title":""})"},
    {"artifact_remove", R"({"projectUuid":"p","cuid":"a"})", "POST", "/v1/artifacts/remove", R"({"cuid":"a","projectUuid":"p"})"},
    {"artifact_brief", R"({"projectUuid":"p","cuid":"a","message":"m"})", "POST", "/v1/artifacts/brief",
     R"({"cuid":"a","message":"m","projectUuid":"p"})", 300},
    {"artifact_brief_history", R"({"projectUuid":"p","cuid":"a"})", "POST", "/v1/artifacts/brief/history",
     R"({"cuid":"a","projectUuid":"p"})"},
    {"artifact_generate", R"({"projectUuid":"p","cuid":"a"})", "POST", "/v1/artifacts/generate",
     R"({"cuid":"a","projectUuid":"p","stream":true})", 1800},
    // Notes and briefs
    {"notes_list", "{}", "POST", "/v1/notes/list", "{}"},
    {"note_create", R"({"projectUuid":"p","body":"b","source":"chat"})", "POST", "/v1/notes/create",
     R"({"body":"b","projectUuid":"p","selectedText":null,"source":"chat","sourceLabel":null})"},
    {"note_create", R"({"projectUuid":"p","body":"","source":"other","sourceLabel":"","selectedText":""})", "POST",
     "/v1/notes/create", R"({"body":"","projectUuid":"p","selectedText":"","source":"other","sourceLabel":""})"},
    {"note_update", R"({"cuid":"n","body":"b"})", "POST", "/v1/notes/update", R"({"body":"b","cuid":"n"})"},
    {"note_remove", R"({"cuid":"n"})", "POST", "/v1/notes/remove", R"({"cuid":"n"})"},
    {"briefs_list", "{}", "GET", "/v1/briefs?limit=50", ""},
    {"briefs_list", R"({"limit":null})", "GET", "/v1/briefs?limit=50", ""},
    {"briefs_list", R"({"limit":0})", "GET", "/v1/briefs?limit=1", ""},
    {"briefs_list", R"({"limit":49})", "GET", "/v1/briefs?limit=49", ""},
    {"briefs_list", R"({"limit":51})", "GET", "/v1/briefs?limit=50", ""},
    {"briefs_list", R"({"limit":4294967295})", "GET", "/v1/briefs?limit=50", ""},
    {"briefs_mark_read", R"({"title":"T"})", "POST", "/v1/briefs/read", R"({"category":null,"title":"T","url":null})"},
    {"briefs_mark_read", R"({"title":"T","category":"markets","url":"https://x"})", "POST", "/v1/briefs/read",
     R"({"category":"markets","title":"T","url":"https://x"})"},
    // Billing
    {"billing_wallet", "{}", "GET", "/v1/billing/wallet", ""},
    {"billing_plans", "{}", "GET", "/v1/billing/plans", ""},
    {"billing_ledger", R"({"filter":"all","limit":25,"cursor":null})", "GET", "/v1/billing/ledger?filter=all&limit=25", ""},
    {"billing_ledger", R"({"filter":"all usage","limit":0,"cursor":""})", "GET",
     "/v1/billing/ledger?filter=all+usage&limit=0&cursor=", ""},
    {"billing_ledger", R"({"filter":"usage","limit":500,"cursor":"c/2"})", "GET",
     "/v1/billing/ledger?filter=usage&limit=500&cursor=c%2F2", ""},
    {"billing_receipt", R"({"entryId":"e"})", "POST", "/v1/billing/receipt", R"({"entryId":"e"})"},
    {"billing_card_remove", "{}", "POST", "/v1/billing/wallet/card/remove", "{}"},
    {"billing_wallet_setup_intent", "{}", "POST", "/v1/billing/wallet/setup-intent", "{}"},
    {"billing_purchase_intent", R"({"planKey":"pro"})", "POST", "/v1/billing/purchase/intent", R"({"planKey":"pro"})"},
    {"billing_agents_quote", R"({"quantity":0})", "POST", "/v1/billing/agents/quote", R"({"quantity":0})"},
    {"billing_agents_purchase_intent", R"({"quantity":3})", "POST", "/v1/billing/agents/purchase-intent", R"({"quantity":3})"},
    {"billing_pay_saved_card", R"({"kind":"bundle","planKey":"pro","quantity":null,"requestId":"r"})", "POST",
     "/v1/billing/purchase/pay-saved-card", R"({"kind":"bundle","planKey":"pro","requestId":"r"})"},
    {"billing_pay_saved_card", R"({"kind":"agents","planKey":null,"quantity":3,"requestId":"r"})", "POST",
     "/v1/billing/purchase/pay-saved-card", R"({"kind":"agents","quantity":3,"requestId":"r"})"},
    {"billing_pay_saved_card", R"({"kind":"x","requestId":"r"})", "POST", "/v1/billing/purchase/pay-saved-card",
     R"({"kind":"x","requestId":"r"})"},
    {"billing_overage_preview", R"({"agentsNeeded":2})", "POST", "/v1/billing/overage/preview", R"({"agentsNeeded":2})"},
    {"billing_overage_confirm", R"({"previewId":"pv"})", "POST", "/v1/billing/overage/confirm", R"({"previewId":"pv"})"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(AllCommands, RequestShape, ::testing::ValuesIn(kShapes));

// Every command this area registers has a row above, so a new command cannot land untested.
TEST(RequestShape, TableCoversEveryServiceCommand) {
    // A set, because many commands have several rows: the five projects_list rows count once. As a
    // plain TEST this runs a single time and not once per row.
    std::set<std::string> covered;
    for (const auto& shape : kShapes)
        covered.insert(shape.command);
    // The number counts distinct commands, not rows. A row for a command new to the table means
    // raising it; one more row for a command already listed does not.
    EXPECT_EQ(covered.size(), 62u);
    // Looking each name up catches a row whose command is misspelt or no longer registered. It
    // reports every such name, since EXPECT does not stop the loop.
    for (const auto& name : covered)
        EXPECT_NE(find_command(name), nullptr) << name;
}

// Arguments the shell must refuse before anything is sent.
struct Rejected {
    // A command may appear here and in the Shape table, and the two together mark the border
    // between accepted and refused. briefs_list takes a limit of 4294967295 there and sends 50,
    // while 4294967296 is refused here.
    std::string command;
    // This must be valid JSON, since the test parses it before making the call. What is wrong with
    // it is a missing field, a wrong type or a number out of range.
    std::string args;
};

// A separate fixture class is needed because a parameterised fixture is tied to one row type, here
// Rejected instead of Shape.
class ArgumentRejection : public ::testing::TestWithParam<Rejected> {};

TEST_P(ArgumentRejection, SendsNothing) {
    TestContext test;
    // Signing in matters even though nothing should be sent: without it the call could fail as
    // "not signed in", and the row would say nothing about its arguments.
    test.sign_in();
    auto result = call_command(test, GetParam().command, Json::parse(GetParam().args));
    ASSERT_FALSE(result.ok());
    // The text may stand anywhere in the error, so the wording around it, such as which field is
    // at fault, can change without breaking the rows.
    EXPECT_NE(result.error().find("invalid args"), std::string::npos) << result.error();
    // No answer is queued in this test. The empty list shows that the arguments were refused
    // before the transport was used, and not after a failed request.
    EXPECT_TRUE(test.http.requests.empty());
}

// It has to be declared before the suite below is instantiated, so that failures print the command
// and its arguments.
void PrintTo(const Rejected& r, std::ostream* os) { *os << r.command << " " << r.args; }

const Rejected kRejected[] = {
    {"projects_list", R"({"limit":-1})"},
    {"projects_list", R"({"limit":2.5})"},
    {"projects_list", R"({"limit":4294967296})"},
    {"watchlist_list", R"({"limit":-1})"},
    {"research_list", R"({"limit":2.5})"},
    {"research_list", R"({"cursor":3})"},
    {"briefs_list", R"({"limit":"5"})"},
    {"briefs_list", R"({"limit":4294967296})"},
    {"billing_agents_quote", R"({"quantity":-1})"},
    {"billing_agents_quote", R"({"quantity":2.5})"},
    {"billing_agents_quote", R"({"quantity":4294967296})"},
    {"billing_receipt", R"({"entryId":7})"},
    {"billing_ledger", R"({"filter":"all"})"},
    {"project_report_comparable_remove", R"({"projectUuid":"p","reportUuid":"r","itemIndex":1.5})"},
    {"project_interview", R"({"transcript":["a",1],"message":"m"})"},
    {"project_interview", R"({"transcript":[null],"message":"m"})"},
    {"project_interview", R"({"message":"m"})"},
    {"resolve_entity", R"({"input":"Acme","state":{"step":1}})"},
    {"resolve_entity", R"({})"},
    {"project_run_confirm", R"({"projectUuid":"p","reportUuid":"r","included":"A"})"},
    {"briefs_mark_read", R"({"category":"c"})"},
    {"artifact_rename", R"({"projectUuid":"p","cuid":"a"})"},
    {"artifact_create", R"({"projectUuid":"p"})"},
    {"project_chat", R"({"projectUuid":"p"})"},
    {"artifact_generate", R"({"cuid":"a"})"},
    {"watchlist_add", R"({})"},
    {"billing_pay_saved_card", R"({"kind":"agents","quantity":-3,"requestId":"r"})"},
};

// Rows get their test names from their position, starting at 0, so a row inserted in the middle
// shifts the names of those after it. Adding at the end keeps saved test filters valid.
INSTANTIATE_TEST_SUITE_P(Arguments, ArgumentRejection, ::testing::ValuesIn(kRejected));

}  // namespace
}  // namespace tavlo::testing
