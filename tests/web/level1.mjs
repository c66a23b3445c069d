// A finger's way through level 1, worked out from the level bot's moves
// (tivorra-bot --level 1 --verbose --dt 0.016: heights of the view and drag
// rates, at times of play) and checked with tivorra-sim. The view follows
// the finger: while it is held, the view's target height is the height where
// it went down minus how far it has moved up the screen since.
//
//   node level1.mjs WIDTHxHEIGHT LOADTICK  prints the moves as a tivorra-sim script
import { pathToFileURL } from 'node:url';

export const DT = 0.016;            // the page's fake clock paints every 16 ms
export const PLAY_AFTER_LOAD = 71; // ticks from the level's load to the bot's clock of play
const PRESS_AT = 4.4;               // world units above the view's centre, inside the drag strip

// The bot's moves: at a time of play, after a wait in ticks, drag the view's
// target to a height at a rate in world units per tick.
const MOVES = [
  { at: 1.888, wait: 0, height: 3.0, rate: 0.12 },
  { at: 2.448, wait: 66, height: 7.0, rate: 0.06 },
  { at: 4.704, wait: 8, height: 6.0, rate: 0.12 },
];
const HOLD_TICKS = 240; // the finger stays down until the win is through

// Finger positions by tick from the level's load: [{tick, kind, y}] with y in
// world units above the view's centre; x is always the view's centre.
export function fingerPlan() {
  const plan = [];
  const first = PLAY_AFTER_LOAD + Math.round(MOVES[0].at / DT);
  plan.push({ tick: first, kind: 'press', y: PRESS_AT });
  const anchor = PRESS_AT; // the view's target is 0 at the press
  let s = PRESS_AT;
  let tick = first;
  for (const m of MOVES) {
    tick = Math.max(tick, PLAY_AFTER_LOAD + Math.round(m.at / DT)) + m.wait;
    const goal = anchor - m.height;
    while (Math.abs(s - goal) > 1e-6) {
      s = Math.abs(goal - s) <= m.rate ? goal : s + Math.sign(goal - s) * m.rate;
      plan.push({ tick: ++tick, kind: 'move', y: s });
    }
  }
  plan.push({ tick: tick + HOLD_TICKS, kind: 'release', y: s });
  return plan;
}

// Pixels on a screen of w × h pixels: the view is five units wide on a
// screen this tall.
export function toPixels(w, h, y) {
  return { x: w / 2, y: h / 2 - (y * w) / 5 };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [w, h] = (process.argv[2] ?? '1081x2402').split('x').map(Number);
  const load = Number(process.argv[3] ?? 0);
  const lines = fingerPlan().map((e) => {
    const p = toPixels(w, h, e.y);
    return e.kind === 'release'
      ? `${load + e.tick} release`
      : `${load + e.tick} ${e.kind} ${p.x.toFixed(1)} ${p.y.toFixed(1)} px`;
  });
  console.log(lines.join('; '));
}
