// The placeholder splash logo, drawn here until the project's own logo file exists: a warm
// light orb with a soft halo over a small teal stand, on transparency, 140 × 200 pixels. Pure
// arithmetic, so the same bytes come out on every machine.
import { encodePng } from './png.mjs';

export const LOGO_WIDTH = 140;
export const LOGO_HEIGHT = 200;

function clamp01(v) {
  return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Colour and coverage of one sample point (x, y in pixels, y down), as [r, g, b, a] 0..1.
function sample(x, y) {
  const cx = 70, cy = 82;
  const d = Math.hypot(x - cx, y - cy);
  // The orb: bright centre to amber rim.
  if (d <= 36) {
    const t = d / 36;
    return [1, 0.96 - 0.22 * t * t, 0.82 - 0.6 * t, 1];
  }
  // The halo around it.
  let layer = null;
  if (d <= 66) {
    const t = (d - 36) / 30;
    layer = [1, 0.78, 0.36, 0.55 * (1 - t) * (1 - t)];
  }
  // The stand: a stem and a rounded base.
  const stem = Math.abs(x - cx) <= 5 && y >= 118 && y <= 150;
  const bx = Math.max(Math.abs(x - cx) - 24, 0), by = Math.max(Math.abs(y - 160) - 4, 0);
  const base = Math.hypot(bx, by) <= 6;
  if (stem || base) return [0.25, 0.72, 0.68, 1];
  return layer ?? [0, 0, 0, 0];
}

// RGBA pixels of the logo (top row first, not premultiplied), 4 × 4 samples per pixel.
export function drawLogo() {
  const rgba = Buffer.alloc(LOGO_WIDTH * LOGO_HEIGHT * 4);
  const n = 4;
  for (let py = 0; py < LOGO_HEIGHT; py++) {
    for (let px = 0; px < LOGO_WIDTH; px++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const [cr, cg, cb, ca] = sample(px + (sx + 0.5) / n, py + (sy + 0.5) / n);
          r += cr * ca; g += cg * ca; b += cb * ca; a += ca;
        }
      }
      const i = (py * LOGO_WIDTH + px) * 4;
      const cover = a / (n * n);
      rgba[i] = a > 0 ? Math.round(clamp01(r / a) * 255) : 0;
      rgba[i + 1] = a > 0 ? Math.round(clamp01(g / a) * 255) : 0;
      rgba[i + 2] = a > 0 ? Math.round(clamp01(b / a) * 255) : 0;
      rgba[i + 3] = Math.round(clamp01(cover) * 255);
    }
  }
  return rgba;
}

// The logo as a "data:image/png;base64," URI.
export function placeholderLogoDataUri() {
  return 'data:image/png;base64,' + encodePng(LOGO_WIDTH, LOGO_HEIGHT, drawLogo()).toString('base64');
}
