// Where things are in the demonstration's view, for the tests that use it through a browser or
// the shell's window: the on-screen panels (anchored to the window's edges by their widgets) and
// boxes of the lit world (fixed about the view's centre). Design units throughout; the view is 900
// units high, so a window of height H shows s = H / 900 pixels per unit.
import { inWindow } from './screenshots.mjs';

// The switches' panels: 182.271 × 40, their left edges 25.2125 from the view's left, their tops.
const SWITCH_TOPS = { lighting: 70.893, ambient: 116.218, normals: 162.128, shadows: 207.885, debug: 254.591 };
// The area buttons: 280 × 60, bottoms 23.204 above the view's bottom, centres this far from its middle.
const BUTTON_OFFSETS = { pre: -158.6045, next: 156.941 };

// The window pixel at the centre of switch `name` (a key of SWITCH_TOPS).
export function switchCentre(name, width, height) {
  const s = height / 900;
  return { x: (25.2125 + 182.271 / 2) * s, y: (SWITCH_TOPS[name] + 20) * s };
}

// The window pixel at the centre of area button `name` ('pre' or 'next').
export function buttonCentre(name, width, height) {
  const s = height / 900;
  return { x: width / 2 + BUTTON_OFFSETS[name] * s, y: height - (23.204 + 30) * s };
}

// Every panel's box in window pixels {x0, y0, x1, y1} (x1, y1 exclusive): the frame-rate panel,
// the five switches and the two buttons, as their widgets place them.
export function panelBoxes(width, height) {
  const s = height / 900;
  const box = (left, top, w, h) => ({ x0: left * s, y0: top * s, x1: (left + w) * s, y1: (top + h) * s });
  const boxes = { fps: box(25.111, 16.277, 137.802, 40) };
  for (const [name, top] of Object.entries(SWITCH_TOPS)) boxes[name] = box(25.2125, top, 182.271, 40);
  for (const [name, offset] of Object.entries(BUTTON_OFFSETS)) {
    boxes[name] = box(width / 2 / s + offset - 140, 900 - 23.204 - 60, 280, 60);
  }
  return boxes;
}

// The light-budget view's sixth switch and its legend (made at run time, shown only while the view
// or the light inspector asks for them), in window pixels: one step of the column below the fifth
// switch, and one more.
export function budgetBoxes(width, height) {
  const s = height / 900;
  const top = SWITCH_TOPS.debug + 45.9245;
  const box = (t, h) => ({ x0: Math.floor(25.2125 * s), y0: Math.floor(t * s), x1: Math.ceil((25.2125 + 182.271) * s), y1: Math.ceil((t + h) * s) });
  return { switch: box(top, 40), legend: box(top + 45.9245, 80) };
}

// The four red corner markers' boxes in window pixels: 30 × 30 about fixed points from the
// view's centre, just outside a 1200-unit-wide view.
export function markerBoxes(width, height) {
  const s = height / 900;
  return [[-625.22, 344.646], [625.344, 344.646], [624.925, -344.537], [-624.775, -344.537]].map(([x, y]) => ({
    x0: width / 2 + (x - 15) * s, x1: width / 2 + (x + 15) * s, y0: height / 2 - (y + 15) * s, y1: height / 2 - (y - 15) * s,
  }));
}

// Boxes of the lit world in the pixels of a 1200 × 900 view (inWindow() places them in another
// window), for the camera's stored place (area 0) unless they say otherwise:
const VIEW_BOXES = {
  // where area 0's three coloured lights fall, clear of the panels and the note at the bottom right
  lights: { x0: 300, x1: 800, y0: 300, y1: 810 },
  // under all three lights at once, between the four boxes that they light
  underTheLights: { x0: 485, x1: 707, y0: 370, y1: 675 },
  // the ground left of area 0's lights, which no light reaches
  outOfReach: { x0: 20, x1: 260, y0: 320, y1: 800 },
  // in area 5, behind the middle box as its white light sees it: in the box's shadow
  area5BehindTheBox: { x0: 650, x1: 750, y0: 400, y1: 550 },
  // in the debug view (shown), where area 0's boxes cast their shadows, clear of the panels
  debugView: { x0: 900, x1: 1200, y0: 520, y1: 800 },
};

// Box `name` of VIEW_BOXES in a window of width × height.
export function viewBox(name, width, height) {
  return inWindow(VIEW_BOXES[name], width, height);
}

// The lit world clear of the panels, the corner markers, the titles and the notes of every area:
// for comparing whole views. In window pixels.
export function worldBox(width, height) {
  const s = height / 900;
  // Right of the switches, above the area buttons and the bottom markers, below the titles.
  return { x0: Math.ceil(225 * s), x1: Math.floor(width - 225 * s), y0: Math.ceil(300 * s), y1: Math.floor(height - 181 * s) };
}
