// The accessibility check of the browser tests: axe-core over the current page, in the light and the
// dark look, with the WCAG 2.0/2.1 A and AA rules and a few best-practice rules about structure.
// Two exceptions only, both listed here: colour pairs the design tokens give on purpose, and empty
// header cells of tables inside service Markdown.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
export const axeSource = await readFile(require.resolve('axe-core/axe.min.js'), 'utf8');

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
const BEST_PRACTICE = ['region', 'landmark-one-main', 'page-has-heading-one', 'nested-interactive', 'scrollable-region-focusable'];

// Text colours the style sheet's tokens give on purpose; they stay as designed even under 4.5:1 and
// are excepted only where named and no lower than the ratio measured here (light look; the dark
// values pass). Each: what it is, where it may appear, its foreground as axe reports it, the lowest ratio.
export const DESIGN_COLOUR_PAIRS = [
  // --color-warning, the colour of warnings: 4.32 on a card, 4.05 on the page, 3.83 on the company
  // card's warning note, 3.52 on a warning notice's tint.
  { what: 'warning text', where: '[data-slot=alert], [role=note], .text-warning', fg: '#a2700e', ratio: 3.52 },
  // blue 600, the colour of information notices: 4.27 on the notice's blue tint.
  { what: 'information notice text', where: '[data-slot=alert]', fg: '#155dfc', ratio: 4.27 },
];

// Empty header cells in tables the service wrote: its content, not the page's structure.
const MARKDOWN_HEADER_RULES = ['empty-table-header', 'th-has-data-cells'];

/**
 * The in-page half, also sent to WebKitGTK as the body of an execute-script call after the axe
 * source: runs axe once and returns the violations that are not among the exceptions.
 */
export async function axeInPage(tags, bestPractice, pairs, headerRules) {
  const rules = [...window.axe.getRules(tags).map((r) => r.ruleId), ...bestPractice];
  const result = await window.axe.run(document, {
    runOnly: { type: 'rule', values: rules },
    resultTypes: ['violations'],
    iframes: false, // the payment provider's own form
  });
  const hex = (c) => String(c ?? '').toLowerCase();
  const excepted = (rule, node) => {
    const element = document.querySelector(node.target.join(' '));
    if (!element) return false;
    if (rule === 'color-contrast') {
      const data = node.any.find((check) => check.id === 'color-contrast')?.data ?? {};
      return pairs.some((p) => element.closest(p.where) && hex(data.fgColor) === p.fg && data.contrastRatio >= p.ratio - 0.005);
    }
    return headerRules.includes(rule) && element.matches('.md th') && element.textContent.trim() === '';
  };
  return result.violations
    .map((v) => ({ ...v, nodes: v.nodes.filter((node) => !excepted(v.id, node)) }))
    .filter((v) => v.nodes.length > 0)
    .map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes.map((node) => `${node.target.join(' ')} :: ${node.failureSummary?.split('\n').slice(1).join(' ').trim()}`),
    }));
}

export const axeArguments = () => [TAGS, BEST_PRACTICE, DESIGN_COLOUR_PAIRS, MARKDOWN_HEADER_RULES];

export const describeViolations = (label, look, violations) =>
  `${label} (${look}): ${violations.length} accessibility violation(s)\n` +
  violations.map((v) => `  ${v.id} [${v.impact}] ${v.help}\n${v.nodes.map((n) => `    - ${n}`).join('\n')}`).join('\n');

// Transitions and entrance animations still running would have axe measure colours half way.
const settle = (page) =>
  page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.effect?.getTiming().iterations !== Infinity)
        .map((a) => a.finished.catch(() => undefined)),
    ),
  );

/**
 * Checks the current view in both looks (the theme attribute is switched and put back) and fails with
 * every violation found.
 */
export async function expectAccessible(page, label) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.evaluate(axeSource);
  const before = await page.evaluate(() => document.documentElement.getAttribute('data-theme'));
  const failures = [];
  try {
    for (const look of ['light', 'dark']) {
      await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), look);
      await settle(page);
      const violations = await page.evaluate(([fn, args]) => new Function(`return (${fn})(...arguments)`)(...args), [
        axeInPage.toString(),
        axeArguments(),
      ]);
      if (violations.length) failures.push(describeViolations(label, look, violations));
    }
  } finally {
    await page.evaluate((t) => (t ? document.documentElement.setAttribute('data-theme', t) : document.documentElement.removeAttribute('data-theme')), before);
  }
  if (failures.length) throw new Error(failures.join('\n'));
}
