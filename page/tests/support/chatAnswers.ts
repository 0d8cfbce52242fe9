// Chat answers as the service writes them: headings, bold lead-ins, citations, tables, lists that turn
// loose, code, and reference links defined after their use. Used by the streaming tests and the
// chat benchmark's history.

export const CHAT_ANSWERS: string[] = [
  `**Short answer:** margins held, but only because of the pricing change in Q2.

## What the filings say

Operating margin was **6.4%** in Q3 against 6.1% a year earlier [1 – Q3 report](https://example.com/q3#p4). The improvement came almost entirely from:

- the surcharge on cross-border freight, introduced in May [2 – Pricing memo](https://example.com/memo)
- lower fuel costs, which the company expects to reverse
- a one-off release of provisions

| Quarter | Revenue (m) | Operating margin | Source |
|---|---:|---:|---|
| Q1 | 412.0 | 5.2% | [1 – Q3 report](https://example.com/q3) |
| Q2 | 430.5 | 5.9% | [1 – Q3 report](https://example.com/q3) |
| Q3 | 441.8 | 6.4% | [3 – Investor call](https://example.com/call) |

**Risks**Management flagged two:

1. Fuel hedges expire in January.
2. The surcharge is under review by two large customers.
`,
  `The comparison rests on three peers.

1. **Globex** — similar network, higher margins.

2. **Initech** — smaller, but growing faster [4 • Peer set](https://example.com/peers).
   Its filings are less detailed.

3. **Umbrella** — mostly road freight.

A sketch of the adjustment used:

\`\`\`python
def adjusted_margin(ebit, one_offs, revenue):
    # one-offs are removed before the ratio
    return (ebit - one_offs) / revenue
\`\`\`

See the [methodology][method] and the [peer notes][peers] for details.

> The peer set excludes companies with less than 60% of revenue in logistics.
> It was fixed before the research ran.

[method]: https://example.com/method "How margins were adjusted"
[peers]: https://example.com/peers
`,
  `# Summary

Revenue grew 7% year on year.
Costs grew 5%.

* Freight volumes: up 3%
* Average price: up 4%

  The price effect includes the surcharge.

* Mix: neutral

---

Nothing on file covers the **Asian** routes; the [10-K][k] is silent on them.

    indented code stays a code block
    across two lines

Final note with a citation [12 — Annual report — Notes](https://example.com/ar#n12) and a footnote-like reference [k].

[k]: https://example.com/10k
`,
  `Three things stand out:

- **Cash** is strong
- **Debt** is falling
- **Capex** is flat

Table of debt:

Year | Net debt | Leverage
--- | --- | ---
2022 | 1,200 | 2.1x
2023 | 1,050 | 1.7x

That is all [5 - Credit note](https://example.com/credit).`,
];
