/*
 * Turns command arguments into JSON bodies, sends them to the service under /v1 and returns what
 * the request helper gives. Required arguments are read first, through TRY, so a failed read ends
 * the command before a request goes out. Nothing is kept between calls: the shared pieces are the
 * context handed through and report_body, which builds the pair of keys that several report
 * commands start from. Whether a project, product or report exists isn't checked here.
 */
#include "commands/research.h"

#include <chrono>

#include "api/api_client.h"
#include "commands/command_support.h"

namespace tavlo {

using namespace std::chrono_literals;

namespace {

// The body of the report actions: {"projectUuid", "reportUuid"}.
Result<Json> report_body(const CommandArgs& args) {
    // Both keys are required, and some callers add further keys to the returned object before
    // sending it.
    auto project_uuid = TRY(args.string("projectUuid"));
    auto report_uuid = TRY(args.string("reportUuid"));
    return Json{{"projectUuid", project_uuid}, {"reportUuid", report_uuid}};
}

}  // namespace

Result<Json> catalogue_list(const CommandArgs&, CommandContext& context) {
    // The whole catalogue: which products a user may see is the service's decision.
    return api_post_with_timeout(context, "/v1/catalogue/list", Json{{"publicOnly", false}}, 60s);
}

Result<Json> project_products(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    // The project's key is "uuid" here but "projectUuid" in report_body. The routes differ in
    // this, so one body can't stand in for the other.
    return api_post_with_timeout(context, "/v1/projects/products", Json{{"uuid", project_uuid}}, 60s);
}

Result<Json> project_product_add(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto sku = TRY(args.string("sku"));
    // prefill isn't read through TRY and has no type check here. When it is absent the key still
    // goes out, as null.
    Json body = {{"uuid", project_uuid}, {"sku", sku}, {"prefill", value_or_null(args.optional_value("prefill"))}};
    return api_post_with_timeout(context, "/v1/projects/products/add", body, 60s);
}

Result<Json> project_product_remove(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto cuid = TRY(args.string("cuid"));
    // The product to remove is named by its cuid, whereas adding one takes a sku.
    return post_and_drop_answer(context, "/v1/projects/products/remove", Json{{"uuid", project_uuid}, {"cuid", cuid}});
}

Result<Json> project_run_preflight(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    auto sku = TRY(args.string("sku"));
    return api_post_with_timeout(context, "/v1/projects/run/preflight", Json{{"uuid", project_uuid}, {"sku", sku}}, 60s);
}

Result<Json> project_run(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    // No sku asks the service to start every product of the project that has not run yet.
    auto sku = TRY(args.optional_string("sku"));
    // The sku key is in the body in both cases: its text when one was given, null when not.
    return api_post_with_timeout(context, "/v1/projects/run", Json{{"uuid", project_uuid}, {"sku", text_or_null(sku)}},
                                 60s);
}

Result<Json> project_run_gate(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(report_body(args));
    return api_post_with_timeout(context, "/v1/projects/run/gate", body, 60s);
}

// name and url are both required and go out as given, on top of the two report keys; the form of
// the url isn't checked here.
Result<Json> validate_fan_out_candidate(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(report_body(args));
    body["name"] = TRY(args.string("name"));
    body["url"] = TRY(args.string("url"));
    return api_post_with_timeout(context, "/v1/projects/run/gate/validate-candidate", body, 60s);
}

Result<Json> project_run_confirm(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(report_body(args));
    // included is read as a list of strings, and a failed read ends the command. added is passed
    // on as whatever JSON value it holds, or as null when absent.
    body["included"] = TRY(args.string_list("included"));
    body["added"] = value_or_null(args.optional_value("added"));
    return api_post_with_timeout(context, "/v1/projects/run/confirm", body, 60s);
}

Result<Json> reports_active(const CommandArgs&, CommandContext& context) {
    // Takes no arguments and passes no timeout, unlike the api_post_with_timeout calls, which ask
    // for 60s.
    return api_get(context, "/v1/projects/reports/active", {});
}

Result<Json> project_reports(const CommandArgs& args, CommandContext& context) {
    auto project_uuid = TRY(args.string("projectUuid"));
    return api_post_with_timeout(context, "/v1/projects/reports", Json{{"uuid", project_uuid}}, 60s);
}

Result<Json> project_report(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(report_body(args));
    return api_post_with_timeout(context, "/v1/projects/report", body, 60s);
}

Result<Json> project_report_summary_retry(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(report_body(args));
    return post_and_drop_answer(context, "/v1/projects/report/summary", body);
}

Result<Json> project_report_comparable_remove(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(report_body(args));
    // The index is signed and has no range check here, so a negative or too large one reaches the
    // service unchanged.
    body["itemIndex"] = TRY(args.i64("itemIndex"));
    return post_and_drop_answer(context, "/v1/projects/report/comparable/remove", body);
}

Result<Json> project_report_remove(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(report_body(args));
    return post_and_drop_answer(context, "/v1/projects/report/remove", body);
}

Result<Json> project_report_index(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(report_body(args));
    return post_and_drop_answer(context, "/v1/projects/report/index", body);
}

Result<Json> research_list(const CommandArgs& args, CommandContext& context) {
    auto body = TRY(paged_list_body(args));
    auto entity_type = TRY(args.optional_string("entityType"));
    // An absent entityType leaves the key out of the body, unlike sku in project_run, which is
    // sent as null.
    if (entity_type)
        body["entityType"] = *entity_type;
    return api_post_with_timeout(context, "/v1/research/list", body, 60s);
}

// A report is looked up by reportUuid alone, without the projectUuid that report_body would
// demand.
Result<Json> research_get(const CommandArgs& args, CommandContext& context) {
    auto report_uuid = TRY(args.string("reportUuid"));
    return api_post_with_timeout(context, "/v1/research/get", Json{{"reportUuid", report_uuid}}, 60s);
}

}  // namespace tavlo
