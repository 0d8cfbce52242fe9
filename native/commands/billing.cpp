/*
 * Each handler turns named arguments into one request to the billing service and returns the
 * answer or error as it comes. Arguments are read first, and a bad one returns through TRY before
 * any request is sent. Wallet, plans and ledger are GET requests, the others POST. No state is
 * kept between calls, so ids that link two steps must come from the caller.
 */
#include "commands/billing.h"

#include <string>

#include "api/api_client.h"

namespace tavlo {

Result<Json> billing_wallet(const CommandArgs&, CommandContext& context) {
    return api_get(context, "/v1/billing/wallet", {});
}

Result<Json> billing_plans(const CommandArgs&, CommandContext& context) {
    return api_get(context, "/v1/billing/plans", {});
}

Result<Json> billing_ledger(const CommandArgs& args, CommandContext& context) {
    auto filter = TRY(args.string("filter"));
    auto limit = TRY(args.u32("limit"));
    auto cursor = TRY(args.optional_string("cursor"));
    // Neither value is clamped: the service pages the ledger as it sees fit.
    QueryPairs query = {{"filter", filter}, {"limit", std::to_string(limit)}};
    // A missing cursor is left out, not sent empty: limit 0 without a cursor sends just the filter
    // and limit=0.
    if (cursor)
        query.emplace_back("cursor", *cursor);
    return api_get(context, "/v1/billing/ledger", query);
}

Result<Json> billing_receipt(const CommandArgs& args, CommandContext& context) {
    auto entry_id = TRY(args.string("entryId"));
    return api_post(context, "/v1/billing/receipt", Json{{"entryId", entry_id}});
}

Result<Json> billing_card_remove(const CommandArgs&, CommandContext& context) {
    // The wallet holds at most one card, and the service knows the account by the token.
    return api_post(context, "/v1/billing/wallet/card/remove", Json::object());
}

Result<Json> billing_wallet_setup_intent(const CommandArgs&, CommandContext& context) {
    return api_post(context, "/v1/billing/wallet/setup-intent", Json::object());
}

Result<Json> billing_purchase_intent(const CommandArgs& args, CommandContext& context) {
    auto plan_key = TRY(args.string("planKey"));
    return api_post(context, "/v1/billing/purchase/intent", Json{{"planKey", plan_key}});
}

Result<Json> billing_agents_quote(const CommandArgs& args, CommandContext& context) {
    auto quantity = TRY(args.u32("quantity"));
    return api_post(context, "/v1/billing/agents/quote", Json{{"quantity", quantity}});
}

// Only the quantity is sent. Nothing from an earlier billing_agents_quote call is carried over, so
// the two calls are not tied together here.
Result<Json> billing_agents_purchase_intent(const CommandArgs& args, CommandContext& context) {
    auto quantity = TRY(args.u32("quantity"));
    return api_post(context, "/v1/billing/agents/purchase-intent", Json{{"quantity", quantity}});
}

Result<Json> billing_pay_saved_card(const CommandArgs& args, CommandContext& context) {
    auto kind = TRY(args.string("kind"));
    auto plan_key = TRY(args.optional_string("planKey"));
    auto quantity = TRY(args.optional_u32("quantity"));
    // The id is required and passed on as given. None is generated here, so the caller decides
    // whether a repeated payment carries the same id or a new one.
    auto request_id = TRY(args.string("requestId"));
    // The command does not relate `kind` to the keys given; the service decides.
    Json body = {{"kind", kind}, {"requestId", request_id}};
    // Unlike the commands that send null for a missing value, this one omits the key: a call with
    // just a quantity has kind, requestId and quantity in its body.
    if (plan_key)
        body["planKey"] = *plan_key;
    if (quantity)
        body["quantity"] = *quantity;
    return api_post(context, "/v1/billing/purchase/pay-saved-card", body);
}

Result<Json> billing_overage_preview(const CommandArgs& args, CommandContext& context) {
    auto agents_needed = TRY(args.u32("agentsNeeded"));
    return api_post(context, "/v1/billing/overage/preview", Json{{"agentsNeeded", agents_needed}});
}

// Sends the preview's id and not the agent count, so a changed count needs a new
// billing_overage_preview call before confirming.
Result<Json> billing_overage_confirm(const CommandArgs& args, CommandContext& context) {
    auto preview_id = TRY(args.string("previewId"));
    return api_post(context, "/v1/billing/overage/confirm", Json{{"previewId", preview_id}});
}

}  // namespace tavlo
