// Draws the side-by-side benchmark's medians as an SVG bar chart for the README:
//   node bench/plot_side_by_side.mjs [side_by_side.json] [out.svg]
// (defaults build/bench/side_by_side.json and docs/pictures/side_by_side.svg). Left: frames drawn
// a second in each of the eight areas, ours, against the peer's rate with area 0's three lights
// at its default limit and twice that rate (the target). Right: area 0 with 3, 10 and 20 lights,
// ours beside the peer at its limits of 10 and 20. The side-by-side benchmark calls it after a
// run; it reads nothing but the JSON, so a chart can be drawn again from a kept run.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const AREA_TITLES = ['start', 'polygons', 'custom', 'sprites', 'tile map', 'shadows', 'character', 'masks'];
const COLORS = { ours: '#2f7fd8', peer10: '#d8862f', peer20: '#a0522d', target: '#c0392b', grid: '#dddddd',
                 text: '#222222' };

const escape = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The chart of one run's summary (configuration name → {drawnFps}) as SVG text.
export function sideBySideSvg(run) {
  const fps = (name) => {
    const m = run.summary[name];
    if (!m || !Number.isFinite(m.drawnFps)) throw new Error(`side-by-side run: no figure for "${name}"`);
    return m.drawnFps;
  };
  const areas = AREA_TITLES.map((_, k) => fps(`ours: area ${k}`));
  const peer3 = fps('peer: area 0, 3 lights, limit 10');
  const counts = [3, 10, 20].map((n) => ({ n, ours: fps(`ours: area 0, ${n} lights`),
                                            peer10: fps(`peer: area 0, ${n} lights, limit 10`),
                                            peer20: fps(`peer: area 0, ${n} lights, limit 20`) }));
  const top = Math.max(60, ...areas, ...counts.flatMap((c) => [c.ours, c.peer10, c.peer20]), 2 * peer3);
  const W = 1060, H = 390, left = 50, bottom = 300, plotH = 240;
  const y = (v) => bottom - (v / top) * plotH;
  const out = [];
  out.push(`<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}" ` +
           `font-family="DejaVu Sans, sans-serif" font-size="12" fill="${COLORS.text}">`);
  out.push(`<rect width="${W}" height="${H}" fill="#ffffff"/>`);
  for (let v = 0; v <= top; v += 10) {
    out.push(`<line x1="${left}" x2="${W - 10}" y1="${y(v)}" y2="${y(v)}" stroke="${COLORS.grid}"/>`);
    out.push(`<text x="${left - 6}" y="${y(v) + 4}" text-anchor="end">${v}</text>`);
  }
  out.push(`<text x="14" y="${bottom - plotH / 2}" transform="rotate(-90 14 ${bottom - plotH / 2})" ` +
           `text-anchor="middle">frames drawn a second</text>`);
  out.push(`<text x="${left}" y="22" font-size="14">headless Chromium, 1280 × 720, software WebGL: ` +
           `medians of ${escape(run.rounds)} rounds of ${escape(run.seconds)} s</text>`);

  // The eight areas against the peer at area 0's three lights.
  const bw = 36, gap = 28, x0 = left + 20;
  areas.forEach((v, k) => {
    const x = x0 + k * (bw + gap);
    out.push(`<rect x="${x}" y="${y(v)}" width="${bw}" height="${bottom - y(v)}" fill="${COLORS.ours}"/>`);
    out.push(`<text x="${x + bw / 2}" y="${y(v) - 4}" text-anchor="middle">${v.toFixed(1)}</text>`);
    out.push(`<text x="${x + bw / 2}" y="${bottom + 16}" text-anchor="middle">${k}</text>`);
    out.push(`<text x="${x + bw / 2}" y="${bottom + 30}" text-anchor="middle" font-size="10">` +
             `${escape(AREA_TITLES[k])}</text>`);
  });
  const x1 = x0 + 8 * (bw + gap) - gap;
  out.push(`<line x1="${x0 - 8}" x2="${x1 + 8}" y1="${y(peer3)}" y2="${y(peer3)}" stroke="${COLORS.peer10}" ` +
           `stroke-width="2"/>`);
  out.push(`<line x1="${x0 - 8}" x2="${x1 + 8}" y1="${y(2 * peer3)}" y2="${y(2 * peer3)}" stroke="${COLORS.target}" ` +
           `stroke-width="2" stroke-dasharray="6 4"/>`);
  out.push(`<text x="${x0 - 8}" y="${bottom + 52}">ours in each area; solid line: the peer with area 0's ` +
           `3 lights at its default limit (${peer3.toFixed(1)})</text>`);
  out.push(`<text x="${x0 - 8}" y="${bottom + 68}">dashed: twice the peer, the target</text>`);

  // Area 0 at 3, 10 and 20 lights.
  const gx0 = x1 + 70, cw = 26;
  counts.forEach((c, i) => {
    const gx = gx0 + i * (3 * cw + 40);
    [['ours', c.ours], ['peer10', c.peer10], ['peer20', c.peer20]].forEach(([key, v], j) => {
      const x = gx + j * cw;
      out.push(`<rect x="${x}" y="${y(v)}" width="${cw - 4}" height="${bottom - y(v)}" fill="${COLORS[key]}"/>`);
      out.push(`<text x="${x + (cw - 4) / 2}" y="${y(v) - 4}" text-anchor="middle" font-size="10">${v.toFixed(1)}</text>`);
    });
    out.push(`<text x="${gx + 1.5 * cw - 2}" y="${bottom + 16}" text-anchor="middle">${c.n} lights</text>`);
  });
  const legend = [['ours', 'ours'], ['peer10', 'peer, limit 10'], ['peer20', 'peer, limit 20']];
  legend.forEach(([key, label], i) => {
    const lx = gx0 + i * 105;
    out.push(`<rect x="${lx}" y="${bottom + 42}" width="12" height="12" fill="${COLORS[key]}"/>`);
    out.push(`<text x="${lx + 16}" y="${bottom + 52}">${label}</text>`);
  });
  out.push(`<text x="${gx0}" y="${bottom + 72}">area 0 with more lights (the peer draws at most its limit)</text>`);
  out.push('</svg>');
  return out.join('\n') + '\n';
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = fileURLToPath(new URL('..', import.meta.url));
  const input = process.argv[2] ?? `${root}build/bench/side_by_side.json`;
  const output = process.argv[3] ?? `${root}docs/pictures/side_by_side.svg`;
  writeFileSync(output, sideBySideSvg(JSON.parse(readFileSync(input, 'utf8'))));
  console.log(`side-by-side chart: ${output}`);
}
