// A fake bridge whose answers come late or out of order, as a real service's do. Each command can be
// given a delay (fixed, or chosen per call), or be held until the test releases its answers in the
// order it likes. Delays use setTimeout, so vitest's fake timers drive them.
import { FakeBridge } from './fakeBridge';

/** Milliseconds before an answer is delivered: a number, or chosen per call (nth counts from 0). */
export type AnswerDelay = number | ((args: Record<string, unknown>, nth: number) => number);

interface HeldAnswer {
  cmd: string;
  args: Record<string, unknown>;
  deliver: () => void;
}

export class SlowBridge extends FakeBridge {
  private delays = new Map<string, AnswerDelay>();
  private holds = new Set<string>();
  private counts = new Map<string, number>();
  private held: HeldAnswer[] = [];

  /** Delays every later answer of `cmd`. */
  delay(cmd: string, delay: AnswerDelay): this {
    this.delays.set(cmd, delay);
    return this;
  }

  /** Keeps every later answer of `cmd` until `release` lets it go. */
  hold(cmd: string): this {
    this.holds.add(cmd);
    return this;
  }

  /** Answers come at once again for `cmd` (answers already held stay held). */
  prompt(cmd: string): this {
    this.delays.delete(cmd);
    this.holds.delete(cmd);
    return this;
  }

  /** How many answers of `cmd` (or of every command) are held. */
  heldCount(cmd?: string): number {
    return this.held.filter((h) => cmd === undefined || h.cmd === cmd).length;
  }

  /** The arguments of the held answers of `cmd`, oldest first. */
  heldArgs(cmd: string): Array<Record<string, unknown>> {
    return this.held.filter((h) => h.cmd === cmd).map((h) => h.args);
  }

  /**
   * Delivers held answers of `cmd`: the one at `index` among them (0 = oldest; -1 = newest), or all of
   * them oldest first when no index is given. Returns how many were delivered.
   */
  release(cmd: string, index?: number): number {
    const mine = this.held.filter((h) => h.cmd === cmd);
    const chosen = index === undefined ? mine : [mine.at(index)].filter((h): h is HeldAnswer => h !== undefined);
    for (const h of chosen) {
      this.held.splice(this.held.indexOf(h), 1);
      h.deliver();
    }
    return chosen.length;
  }

  override invoke(cmd: string, args: object = {}): Promise<unknown> {
    const nth = this.counts.get(cmd) ?? 0;
    this.counts.set(cmd, nth + 1);
    // The answer is taken from the table now, as the service would decide it when asked.
    const answer = super.invoke(cmd, args);
    const plain = this.calls[this.calls.length - 1].args;
    const delay = this.delays.get(cmd);
    if (!this.holds.has(cmd) && delay === undefined) return answer;
    // A failure kept back is not unhandled: it reaches the caller when it is delivered.
    answer.catch(() => undefined);
    return new Promise((resolve, reject) => {
      const deliver = () => answer.then(resolve, reject);
      if (this.holds.has(cmd)) {
        this.held.push({ cmd, args: plain, deliver });
        return;
      }
      const ms = typeof delay === 'function' ? delay(plain, nth) : (delay ?? 0);
      setTimeout(deliver, ms);
    });
  }
}

export function installSlowBridge(): SlowBridge {
  const bridge = new SlowBridge();
  window.__TAVLO_BRIDGE__ = bridge;
  return bridge;
}
