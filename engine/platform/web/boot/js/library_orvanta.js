// Functions the engine's C++ calls in JavaScript (linked with --js-library).
mergeInto(LibraryManager.library, {
  // An error line of the engine's console (web_engine.cpp): to the page's report, which the
  // engine module "cc" hands to the module as orvantaReport (console and page), else the console.
  orvanta_js_report: function (text) {
    var line = UTF8ToString(text);
    if (Module.orvantaReport) Module.orvantaReport(line);
    else console.error(line);
  },

  // A line of the frame-rate log (web_engine.cpp), once a second while the page's address asks for
  // it (?log-fps): to the console, and in the desktop shell through its command channel, which
  // writes it to the shell's standard output. A shell that refuses it is named once, as a warning.
  orvanta_js_frame_rate: function (line, fps, frameMs) {
    console.log(UTF8ToString(line));
    var shell = typeof window !== 'undefined' ? window.__ORVANTA__ : undefined;
    if (!shell) return;
    shell.invoke('log:frame-rate', { fps: fps, frameMs: frameMs }).catch(function (err) {
      if (Module.orvantaFrameRateRefused) return;
      Module.orvantaFrameRateRefused = true;
      console.warn('orvanta: the shell does not take the frame-rate log: ' + (err && err.message || err));
    });
  },

  // Measures (draw 0) or draws (draw 1) text with the page's 2D canvas (Module.orvantaText in
  // engine_glue.js) and hands the result back in one malloc'ed block (text_rasterizer_web.cpp),
  // or 0 when the browser could not.
  orvanta_js_text__deps: ['malloc'],
  orvanta_js_text: function (draw, text, family, systemFont, size, lineHeight, align, color, outline, outlineWidth,
                             outlineColor) {
    function rgba(c) {
      return [c & 255, (c >>> 8) & 255, (c >>> 16) & 255, (c >>> 24) & 255];
    }
    try {
      var style = {
        fontFamily: UTF8ToString(family),
        systemFont: !!systemFont,
        fontSize: size,
        lineHeight: lineHeight,
        align: align === 0 ? 'left' : align === 2 ? 'right' : 'center',
        color: rgba(color),
        outlineWidth: outline ? outlineWidth : 0,
        outlineColor: rgba(outlineColor)
      };
      var lines = UTF8ToString(text).split('\n');
      var r = draw ? Module.orvantaText.rasterize(lines, style) : Module.orvantaText.measure(lines, style);
      var count = r.lineWidths.length;
      var header = 20 + 4 * count;
      var pixels = draw ? r.pixels.length : 0;
      var block = _malloc(header + pixels);
      if (!block) return 0;
      HEAP32[block >> 2] = draw ? r.width : 0;
      HEAP32[(block >> 2) + 1] = draw ? r.height : 0;
      HEAP32[(block >> 2) + 2] = count;
      HEAPF32[(block >> 2) + 3] = draw ? r.blockX : 0;
      HEAPF32[(block >> 2) + 4] = draw ? r.blockY : 0;
      for (var i = 0; i < count; i++) HEAPF32[(block >> 2) + 5 + i] = r.lineWidths[i];
      if (draw) HEAPU8.set(r.pixels, block + header);
      return block;
    } catch (e) {
      return 0;
    }
  }
});
