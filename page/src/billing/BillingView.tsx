/** Placeholder until the billing view lands. */
export function BillingView() {
  return <h1>Billing</h1>;
}
