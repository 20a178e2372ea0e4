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

  // Keeps a saved scene (web_engine.cpp) and answers, in one malloc'ed string, what became of it.
  // The page downloads the file; in a browser it also keeps a copy in its localStorage (opened
  // again with ?scene=saved), and in the desktop shell the web view writes the download to the
  // application's data folder and reports the outcome on its standard error.
  orvanta_js_keep_scene__deps: ['malloc'],
  orvanta_js_keep_scene: function (text) {
    function answer(line) {
      var size = lengthBytesUTF8(line) + 1;
      var block = _malloc(size);
      if (block) stringToUTF8(line, block, size);
      return block;
    }
    var scene = UTF8ToString(text);
    var shell = typeof window !== 'undefined' && window.__ORVANTA__ !== undefined;
    var kept = !shell;
    if (kept) {
      try {
        localStorage.setItem(Module.orvantaSavedSceneKey, scene);
      } catch (e) {
        kept = false;  // storage full or refused: the download still carries the scene
      }
    }
    try {
      var url = URL.createObjectURL(new Blob([scene], { type: 'application/json' }));
      var link = document.createElement('a');
      link.href = url;
      link.download = Module.orvantaSavedSceneFile;
      document.body.appendChild(link);
      link.click();
      link.remove();
      // The download may read the file well after the click (a web view's download runs in
      // another process), so the address is let go only a minute later.
      setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    } catch (e) {
      return answer(kept ? 'kept in this browser (?scene=saved); no download: ' + e.message
                         : 'not saved: ' + e.message);
    }
    if (shell) return answer('saving to the data folder ...');
    return answer(kept ? 'downloaded ' + Module.orvantaSavedSceneFile + ', kept in this browser (?scene=saved)'
                       : 'downloaded ' + Module.orvantaSavedSceneFile + ' (this browser would not keep a copy)');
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
