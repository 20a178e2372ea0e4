// Reading screenshots for the browser tests: pixels of a PNG and the few measures the tests
// compare (a pixel, the bounding box of pixels that stand out from a background, the mean
// difference of two images, brightness and colour over a box) and the native goldens.
import { readFileSync } from 'node:fs';

import { decodePng } from '../../tools/pack/png.mjs';

export function readImage(png) {
  const { width, height, rgba } = decodePng(png);
  return rgbaImage(width, height, rgba);
}

// An image of RGBA bytes (top row first), with its reader at(x, y) → [r, g, b, a].
export function rgbaImage(width, height, rgba) {
  return {
    width,
    height,
    rgba,
    at(x, y) {
      const i = (y * width + x) * 4;
      return [rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]];
    },
  };
}

// Whether two colours agree within `tolerance` per channel (r, g, b).
export function near(a, b, tolerance = 1) {
  return [0, 1, 2].every((c) => Math.abs(a[c] - b[c]) <= tolerance);
}

// The box {x0, y0, x1, y1} (inclusive) of pixels that differ from `background` by more than
// `threshold` in some channel, or null.
export function standOutBox(image, background, threshold) {
  let box = null;
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < image.width; x++) {
      const p = image.at(x, y);
      if ([0, 1, 2].some((c) => Math.abs(p[c] - background[c]) > threshold)) {
        box = box
          ? { x0: Math.min(box.x0, x), y0: Math.min(box.y0, y), x1: Math.max(box.x1, x), y1: Math.max(box.y1, y) }
          : { x0: x, y0: y, x1: x, y1: y };
      }
    }
  }
  return box;
}

// The mean absolute difference per channel (r, g, b) of two images of one size.
export function meanDifference(a, b) {
  let sum = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    for (let c = 0; c < 3; c++) sum += Math.abs(a.rgba[i + c] - b.rgba[i + c]);
  }
  return sum / ((a.rgba.length / 4) * 3);
}

// The same over a box [x0, x1) × [y0, y1) (the whole width or height where a bound is left out).
export function meanDifferenceIn(a, b, { x0 = 0, x1 = a.width, y0 = 0, y1 = a.height } = {}) {
  let sum = 0;
  for (let y = y0; y < y1; y++) {
    // Straight on the pixel rows (the tests compare many views, each over most of a window).
    let i = (y * a.width + x0) * 4, j = (y * b.width + x0) * 4;
    for (let x = x0; x < x1; x++, i += 4, j += 4) {
      sum += Math.abs(a.rgba[i] - b.rgba[j]) + Math.abs(a.rgba[i + 1] - b.rgba[j + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[j + 2]);
    }
  }
  return sum / ((x1 - x0) * (y1 - y0) * 3);
}

// Pixels in a box whose channels spread by more than 40 (a coloured light's patch).
export function colouredPixels(image, { x0, x1, y0, y1 }) {
  let n = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const [r, g, b] = image.at(x, y);
      if (Math.max(r, g, b) - Math.min(r, g, b) > 40) n++;
    }
  }
  return n;
}

// An RGBA image composited over an opaque background colour (straight alpha).
export function over(image, background) {
  const rgba = Buffer.alloc(image.rgba.length);
  for (let i = 0; i < rgba.length; i += 4) {
    const a = image.rgba[i + 3] / 255;
    for (let c = 0; c < 3; c++) rgba[i + c] = Math.round(image.rgba[i + c] * a + background[c] * (1 - a));
    rgba[i + 3] = 255;
  }
  return rgbaImage(image.width, image.height, rgba);
}

// A box given in the pixels of a 1200 × 900 view (the design size) as the pixels of a window of
// `width` × `height`: the view is always 900 units high and centred, so every point keeps its
// place about the window's centre, scaled by height / 900.
export function inWindow({ x0, x1, y0, y1 }, width, height) {
  const s = height / 900;
  const x = (v) => Math.round(width / 2 + (v - 600) * s), y = (v) => Math.round(height / 2 + (v - 450) * s);
  return { x0: x(x0), x1: x(x1), y0: y(y0), y1: y(y1) };
}

// The mean of the r, g and b values over a box [x0, x1) × [y0, y1).
export function meanBrightness(image, { x0, x1, y0, y1 }) {
  let sum = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const [r, g, b] = image.at(x, y);
      sum += r + g + b;
    }
  }
  return sum / ((x1 - x0) * (y1 - y0) * 3);
}

// How much the light on receivers varies from pixel to pixel over a box: the mean change, between
// horizontal neighbours, of each channel's ratio to the receivers' own colours (`own`: the same
// view with the lighting off). Relief from normal maps makes the ratio jump from pixel to pixel;
// flat lighting changes it smoothly. Channels too dark to divide by (under 40) or saturated (over
// 250) are left out.
export function lightRoughness(image, own, { x0, x1, y0, y1 }) {
  let sum = 0, n = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1 - 1; x++) {
      const a = image.at(x, y), b = image.at(x + 1, y), oa = own.at(x, y), ob = own.at(x + 1, y);
      for (let c = 0; c < 3; c++) {
        if (oa[c] < 40 || ob[c] < 40 || a[c] > 250 || b[c] > 250) continue;
        sum += Math.abs(a[c] / oa[c] - b[c] / ob[c]);
        n++;
      }
    }
  }
  return n ? sum / n : 0;
}

// What the shadow-map debug view shows in a box: {white, grey, coloured} pixel counts. The view
// paints each light's shadow in a hue of its own (colouredPixels' sense) on a near black grey of
// 15 (within 3), and nothing white: a white box there is the sprite without its material.
export function shadowMapPixels(image, { x0, x1, y0, y1 }) {
  let white = 0, grey = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const [r, g, b] = image.at(x, y);
      if (Math.min(r, g, b) > 240) white++;
      if ([r, g, b].every((v) => Math.abs(v - 15) <= 3)) grey++;
    }
  }
  return { white, grey, coloured: colouredPixels(image, { x0, x1, y0, y1 }) };
}

// Whether the box shows the debug view's shadow map: no white, and a tenth of it or more near
// black, three tenths or more in light hues (the lit ground, its text and its coloured fringes
// have neither share).
export function showsShadowMap(image, box) {
  const { white, grey, coloured } = shadowMapPixels(image, box);
  const area = (box.x1 - box.x0) * (box.y1 - box.y0);
  return white === 0 && grey > 0.1 * area && coloured > 0.3 * area;
}

// The native frame tool's golden image NAME at 1200 × 900 (tools/frame/testdata).
export const golden = (name) =>
  readImage(readFileSync(new URL(`../../tools/frame/testdata/${name}_1200x900.png`, import.meta.url)));

// Pixels in a box whose green stands out from red and blue.
export function greenPixels(shot, { x0, x1, y0, y1 }) {
  let n = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const [r, g, b] = shot.at(x, y);
      if (g > r + 40 && g > b + 40) n++;
    }
  }
  return n;
}

// The mean of r, g and b over a box.
export function meanColour(shot, { x0, x1, y0, y1 }) {
  const sum = [0, 0, 0];
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) shot.at(x, y).slice(0, 3).forEach((v, c) => { sum[c] += v; });
  }
  return sum.map((v) => v / ((x1 - x0) * (y1 - y0)));
}

// The smallest and largest brightness (r + g + b) in a box.
export function brightnessRange(shot, { x0, x1, y0, y1 }) {
  let lo = Infinity, hi = -Infinity;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const [r, g, b] = shot.at(x, y);
      lo = Math.min(lo, r + g + b);
      hi = Math.max(hi, r + g + b);
    }
  }
  return [lo, hi];
}
