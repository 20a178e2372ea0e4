// The frame-rate log's line, as the page writes it to the console and the shell to its standard
// output (common/frame_rate_line.h): "fps 59.8 frame 4.2 ms", one decimal each.
const LINE = /^fps (\d+\.\d) frame (\d+\.\d) ms$/;

// {fps, frameMs} of a log line, or null for any other text.
export function readFrameRateLine(text) {
  const m = LINE.exec(text);
  return m ? { fps: Number(m[1]), frameMs: Number(m[2]) } : null;
}
