/*
 * Declares commands that share one signature, arguments and context in and a Result<Json> out, so
 * a failed argument and a failed request come back to the caller in the same form. They hold no
 * state of their own between calls.
 */
#pragma once
// Catalogue, project products, runs, reports and the research library: thin service calls.

#include "common/json.h"
#include "common/result.h"
#include "contract/command_args.h"
#include "contract/command_context.h"

namespace tavlo {

Result<Json> catalogue_list(const CommandArgs& args, CommandContext& context);
Result<Json> project_products(const CommandArgs& args, CommandContext& context);
Result<Json> project_product_add(const CommandArgs& args, CommandContext& context);
Result<Json> project_product_remove(const CommandArgs& args, CommandContext& context);
Result<Json> project_run_preflight(const CommandArgs& args, CommandContext& context);
// sku is optional; without it the request carries a null sku.
Result<Json> project_run(const CommandArgs& args, CommandContext& context);
Result<Json> project_run_gate(const CommandArgs& args, CommandContext& context);
Result<Json> validate_fan_out_candidate(const CommandArgs& args, CommandContext& context);
// Reads included as a list of strings; added may be absent and is then sent as null.
Result<Json> project_run_confirm(const CommandArgs& args, CommandContext& context);
Result<Json> reports_active(const CommandArgs& args, CommandContext& context);
Result<Json> project_reports(const CommandArgs& args, CommandContext& context);
Result<Json> project_report(const CommandArgs& args, CommandContext& context);
Result<Json> project_report_summary_retry(const CommandArgs& args, CommandContext& context);
// itemIndex is a signed integer that goes out without a range check.
Result<Json> project_report_comparable_remove(const CommandArgs& args, CommandContext& context);
Result<Json> project_report_remove(const CommandArgs& args, CommandContext& context);
Result<Json> project_report_index(const CommandArgs& args, CommandContext& context);
// entityType is optional and is left out of the request when absent.
Result<Json> research_list(const CommandArgs& args, CommandContext& context);
Result<Json> research_get(const CommandArgs& args, CommandContext& context);

}  // namespace tavlo
