// The engine's JavaScript side, linked into the engine module with --post-js (so it sees the
// module's own names: HEAPU8, _malloc, UTF8ToString and the exported _orvanta_* functions).
//
// It puts the start-up interface on the Module, for the page's module "cc" (engine/js/cc.js):
//   orvantaBoot(settings, pageBase, loader)   promise: the device on GameCanvas, the layers,
//                                             src/effect.bin; canvas fitting and pointer input
//   orvantaLoadBundle(name)                   promise: config.json and index.js at once, then the
//                                             pack file and the native files (images decoded by
//                                             the browser, fonts through FontFace, maps as text);
//                                             an image or font that fails is the engine's to do
//                                             without (it reports that through orvantaReport)
//   orvantaRegisterBundleClasses(name, ids)   a bundle script's classes become known (throws)
//   orvantaPrepare()                          promise: the splash logo decoded, the built-in
//                                             material compiled, the scene renderer set up
//   orvantaRun(launchScene)                   promise, settled once the launch scene has started
//                                             (or failed to): the frame loop on requestAnimationFrame;
//                                             with ?log-fps in the page's address, the frame-rate
//                                             log once a second (library_orvanta.js); with
//                                             ?scene=saved the scene last saved in this browser,
//                                             with ?scene=shell the one the desktop shell was
//                                             started with (--scene FILE), in place of the launch
//                                             scene (a missing or damaged one is named on the page
//                                             and the launch scene runs)
//   orvantaState()                            {phase, scene, frames}, for tests and tools
//   orvantaStartTimes()                       when the start went by, in the page's clock (ms):
//                                             {splashStart (the splash's first frame begins),
//                                             sceneBegan (the frame that loads the scene begins),
//                                             sceneFrame (the scene's first frame issued),
//                                             nextFrame (the frame after it begins: the first one
//                                             is shown), breakdown (of the frame that started the
//                                             scene: sceneLoadMs, sceneRunMs, firstFrameMs,
//                                             programsBuilt, parts: CPU part → ms)};
//                                             null for what has not happened yet
//   orvantaDecodeImage(bytes)                 promise of {width, height, pixels}: PNG bytes as the
//                                             engine gets them (RGBA8, not premultiplied, rows
//                                             from the bottom)
//   orvantaText.measure / rasterize           the 2D canvas text rasteriser (text_rasterizer_web.h)
// `loader` is {fetch(url, kind) → promise of text ('text') or bytes ('arraybuffer'),
// import(url) → promise of a SystemJS module}; every download goes through it, so its limit on
// concurrent requests holds. Errors reject with the engine's own messages. Module.orvantaReport
// (text), when the module was created with one, takes the engine's console errors and a failure
// after the scene has started; without it they go to console.error.
(function () {
  'use strict';

  var PHASE_FAILED = -1, PHASE_SCENE_STARTED = 1;
  var state = { settings: null, pageBase: '', loader: null, canvas: null, phase: 'idle' };
  var startTimes = { splashStart: null, sceneBegan: null, sceneFrame: null, nextFrame: null };

  // ---- calls into the engine ---------------------------------------------------------------

  // Calls an exported function with strings and byte arrays copied into the engine's memory
  // (freed afterwards); returns what it returns.
  function invoke(fn, args) {
    var owned = [];
    try {
      var converted = args.map(function (a) {
        if (typeof a === 'string') {
          var n = lengthBytesUTF8(a) + 1;
          var p = _malloc(n);
          stringToUTF8(a, p, n);
          owned.push(p);
          return p;
        }
        if (a instanceof Uint8Array || a instanceof Uint8ClampedArray) {
          var q = _malloc(Math.max(1, a.length));
          HEAPU8.set(a, q);
          owned.push(q);
          return q;
        }
        return a;
      });
      return fn.apply(null, converted);
    } finally {
      owned.forEach(function (p) { _free(p); });
    }
  }

  // As invoke(), for functions that answer "" or an error text; throws the error.
  function checked(fn, args) {
    var text = UTF8ToString(invoke(fn, args));
    if (text) throw new Error(text);
  }

  function fail(what, err) {
    return new Error(what + ': ' + (err && err.message ? err.message : String(err)));
  }

  // ---- the canvas --------------------------------------------------------------------------

  // The drawing buffer follows the canvas's CSS size × devicePixelRatio; the engine refits.
  function fitCanvas() {
    var canvas = state.canvas;
    var rect = canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var width = Math.max(1, Math.round(rect.width * ratio));
    var height = Math.max(1, Math.round(rect.height * ratio));
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    _orvanta_resize(width, height);
  }

  function watchCanvas() {
    var canvas = state.canvas;
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(fitCanvas).observe(canvas);
    window.addEventListener('resize', fitCanvas);

    function send(phase, event) {
      var rect = canvas.getBoundingClientRect();
      if (rect.width <= 0 || rect.height <= 0) return;
      var x = (event.clientX - rect.left) * canvas.width / rect.width;
      var y = (event.clientY - rect.top) * canvas.height / rect.height;
      _orvanta_pointer(phase, event.pointerType === 'mouse' ? 0 : event.pointerId, x, y);
    }
    canvas.addEventListener('pointerdown', function (e) {
      if (e.pointerType === 'mouse' && e.button !== 0) return;  // the primary button only
      canvas.focus();  // so that the keys reach the game area after a click
      if (canvas.setPointerCapture) canvas.setPointerCapture(e.pointerId);
      send(0, e);
    });
    canvas.addEventListener('pointermove', function (e) { send(1, e); });
    canvas.addEventListener('pointerup', function (e) {
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      send(2, e);
    });
    canvas.addEventListener('pointercancel', function (e) { send(2, e); });
    // Keys while the canvas has focus (it is focusable: tabindex 99); the browser's own shortcuts
    // (with Ctrl, Alt or Meta) stay the browser's, and a key the scene uses does nothing else.
    canvas.addEventListener('keydown', function (e) {
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      if (invoke(_orvanta_key_down, [e.key])) e.preventDefault();
    });
  }

  // ---- images ------------------------------------------------------------------------------

  // Rows of RGBA pixels, top row first, into bottom row first (as the Device uploads).
  function flipRows(pixels, width, height) {
    var out = new Uint8Array(pixels.length);
    var stride = width * 4;
    for (var y = 0; y < height; y++) out.set(pixels.subarray(y * stride, (y + 1) * stride), (height - 1 - y) * stride);
    return out;
  }

  // A small WebGL context of its own reads decoded images back exactly (not premultiplied).
  var decoder = null;
  function makeDecoder() {
    var canvas = document.createElement('canvas');
    canvas.width = canvas.height = 1;
    var gl = canvas.getContext('webgl', { antialias: false, alpha: true, premultipliedAlpha: false, depth: false, stencil: false });
    if (!gl) return false;
    return { gl: gl, texture: gl.createTexture(), framebuffer: gl.createFramebuffer() };
  }

  function readBack(bitmap) {
    var w = bitmap.width, h = bitmap.height;
    if (decoder === null) decoder = makeDecoder();
    if (decoder) {
      var gl = decoder.gl;
      gl.bindTexture(gl.TEXTURE_2D, decoder.texture);
      gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
      gl.bindFramebuffer(gl.FRAMEBUFFER, decoder.framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, decoder.texture, 0);
      if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE) {
        var pixels = new Uint8Array(w * h * 4);
        gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        // The texture's rows are the image's from the top, and read back in that order.
        return flipRows(pixels, w, h);
      }
    }
    // Browser workaround: without a WebGL context to spare, a 2D canvas reads the image back;
    // it stores premultiplied alpha, so semi-transparent pixels lose some precision.
    var canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    var ctx = canvas.getContext('2d', { willReadFrequently: true });
    ctx.drawImage(bitmap, 0, 0);
    return flipRows(new Uint8Array(ctx.getImageData(0, 0, w, h).data.buffer), w, h);
  }

  // {width, height, pixels} of PNG bytes, decoded by the browser; `what` (may be empty) starts
  // the error.
  function decodeImage(bytes, what) {
    var blob = new Blob([bytes], { type: 'image/png' });
    return createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' }).then(function (bitmap) {
      try {
        return { width: bitmap.width, height: bitmap.height, pixels: readBack(bitmap) };
      } finally {
        if (bitmap.close) bitmap.close();
      }
    }, function () {
      throw new Error((what ? what + ': ' : '') + 'the image cannot be decoded');
    });
  }

  Module.orvantaDecodeImage = function (bytes) {
    return decodeImage(bytes, 'image');
  };

  function dataUriBytes(uri) {
    var text = atob(uri.slice(uri.indexOf(',') + 1));
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // ---- text --------------------------------------------------------------------------------
  // The layout rules are the TextRasterizer's (engine/renderers/text_rasterizer.h): the block is
  // the widest line wide and lines × line height tall; line i's baseline lies
  // (lineHeight + ascent - descent) / 2 below its top; lines align within the block; the image
  // adds a margin around the block for overhangs and the outline (blockX, blockY).

  var GENERIC_FAMILIES = ['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui'];
  function cssFont(size, family) {
    var name = GENERIC_FAMILIES.indexOf(family) >= 0 ? family : '"' + family.replace(/["\\]/g, '\\$&') + '"';
    return size + 'px ' + name + ', sans-serif';
  }
  function cssColor(c) {
    return 'rgba(' + c[0] + ',' + c[1] + ',' + c[2] + ',' + c[3] / 255 + ')';
  }

  var textCanvas = null;
  function textContext() {
    if (!textCanvas) textCanvas = document.createElement('canvas');
    return textCanvas.getContext('2d', { willReadFrequently: true });
  }

  function measureLines(ctx, lines, style) {
    ctx.font = cssFont(style.fontSize, style.fontFamily);
    var m = ctx.measureText('Mg');
    return {
      lineWidths: lines.map(function (l) { return ctx.measureText(l).width; }),
      ascent: m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : style.fontSize * 0.8,
      descent: m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : style.fontSize * 0.2
    };
  }

  Module.orvantaText = {
    // style: {fontFamily, fontSize, lineHeight, align ('left' | 'center' | 'right'),
    // color [r, g, b, a], outlineWidth (0: none), outlineColor [r, g, b, a]}.
    measure: function (lines, style) {
      return { lineWidths: measureLines(textContext(), lines, style).lineWidths };
    },
    // → {width, height, pixels (RGBA, top row first, straight alpha), lineWidths, blockX, blockY,
    // blockWidth, blockHeight}.
    rasterize: function (lines, style) {
      var ctx = textContext();
      var m = measureLines(ctx, lines, style);
      var lineHeight = style.lineHeight;
      var blockWidth = Math.max.apply(null, m.lineWidths.concat([0]));
      var blockHeight = lineHeight * lines.length;
      var outline = style.outlineWidth;
      var blockX = Math.ceil(outline + style.fontSize * 0.15) + 1;
      var blockY = Math.ceil(outline + Math.max(0, (m.ascent + m.descent - lineHeight) / 2) + style.fontSize * 0.1) + 1;
      var width = Math.ceil(blockWidth + 2 * blockX);
      var height = Math.ceil(blockHeight + 2 * blockY);
      textCanvas.width = width;
      textCanvas.height = height;
      ctx.font = cssFont(style.fontSize, style.fontFamily);  // resizing resets the context
      ctx.textBaseline = 'alphabetic';
      ctx.textAlign = 'left';
      function place(draw) {
        lines.forEach(function (line, i) {
          var w = m.lineWidths[i];
          var x = blockX + (style.align === 'left' ? 0 : style.align === 'right' ? blockWidth - w : (blockWidth - w) / 2);
          var y = blockY + i * lineHeight + (lineHeight + m.ascent - m.descent) / 2;
          draw(line, x, y);
        });
      }
      if (outline > 0) {
        ctx.lineJoin = 'round';
        ctx.lineWidth = outline * 2;
        ctx.strokeStyle = cssColor(style.outlineColor);
        place(function (l, x, y) { ctx.strokeText(l, x, y); });
      }
      ctx.fillStyle = cssColor(style.color);
      place(function (l, x, y) { ctx.fillText(l, x, y); });
      return {
        width: width, height: height, pixels: new Uint8Array(ctx.getImageData(0, 0, width, height).data.buffer),
        lineWidths: m.lineWidths, blockX: blockX, blockY: blockY, blockWidth: blockWidth, blockHeight: blockHeight
      };
    }
  };

  // ---- start-up ----------------------------------------------------------------------------

  Module.orvantaBoot = function (settings, pageBase, loader) {
    state.settings = settings;
    state.pageBase = pageBase;
    state.loader = loader;
    state.canvas = document.getElementById('GameCanvas');
    if (!state.canvas) return Promise.reject(new Error('engine: the page has no canvas GameCanvas'));
    return Promise.resolve().then(function () {
      var rect = state.canvas.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      state.canvas.width = Math.max(1, Math.round(rect.width * ratio));
      state.canvas.height = Math.max(1, Math.round(rect.height * ratio));
      checked(_orvanta_boot, [JSON.stringify(settings), state.canvas.width, state.canvas.height]);
      watchCanvas();
      var path = (settings.rendering && settings.rendering.effectSettingsPath) || 'src/effect.bin';
      return loader.fetch(pageBase + path, 'arraybuffer');
    }).then(function (bytes) {
      var b = new Uint8Array(bytes);
      checked(_orvanta_read_effect_settings, [b, b.length]);
    });
  };

  // An image, a font or a text file (the tile map) that cannot be fetched or decoded is the
  // engine's to do without: it is told why (and tells the console and the page what it does
  // instead, or stops where a plain text file is missing).
  function nativeFailed(bundle, native) {
    return function (err) {
      checked(_orvanta_add_native_failure, [bundle, native.uuid, err && err.message ? err.message : String(err)]);
    };
  }

  function loadNative(bundle, base, native) {
    var url = base + native.file;
    if (native.kind === 'image') {
      return state.loader.fetch(url, 'arraybuffer').then(function (bytes) {
        return decodeImage(bytes, '');
      }).then(function (image) {
        checked(_orvanta_add_image, [bundle, native.uuid, image.width, image.height, image.pixels]);
      }, nativeFailed(bundle, native));
    }
    if (native.kind === 'font') {
      var file = native.file.slice(native.file.lastIndexOf('/') + 1);
      var family = file.replace(/\.[^.]*$/, '');
      return state.loader.fetch(url, 'arraybuffer').then(function (bytes) {
        var face = new FontFace(family, bytes);
        return face.load().then(function (loaded) {
          document.fonts.add(loaded);
        }, function (err) {
          throw fail('the font cannot be loaded', err);
        });
      }).then(function () {
        checked(_orvanta_add_font, [bundle, native.uuid, family]);
      }, nativeFailed(bundle, native));
    }
    return state.loader.fetch(url, 'text').then(function (text) {
      checked(_orvanta_add_text, [bundle, native.uuid, text]);
    }, nativeFailed(bundle, native));
  }

  // {value} or {error} of every promise, once all have settled.
  function settle(promises) {
    return Promise.all(promises.map(function (p) {
      return p.then(function (value) { return { value: value }; }, function (error) { return { error: error }; });
    }));
  }

  // Rejects with the first failure in list order (not in time order), so that the error
  // reported does not depend on which download finished first.
  function allInOrder(promises) {
    return settle(promises).then(function (results) {
      for (var i = 0; i < results.length; i++) if (results[i].error) throw results[i].error;
      return results.map(function (r) { return r.value; });
    });
  }

  // config.json and index.js at once; the configuration's own errors come first, then the
  // script's, then the pack file's and the native files'.
  Module.orvantaLoadBundle = function (name) {
    var base = state.pageBase + 'assets/' + name + '/';
    var where = 'bundle ' + name + ': ';
    return settle([
      state.loader.fetch(base + 'config.json', 'text'),
      state.loader.import(base + 'index.js')
    ]).then(function (results) {
      if (results[0].error) throw results[0].error;
      var plan = JSON.parse(UTF8ToString(invoke(_orvanta_add_bundle, [name, results[0].value])));
      if (plan.error) throw new Error(plan.error);
      var scriptError = results[1].error;
      if (scriptError) {
        throw scriptError.message && scriptError.message.indexOf(where) === 0 ? scriptError : fail(where + 'index.js', scriptError);
      }
      return allInOrder([
        state.loader.fetch(base + plan.pack, 'text').then(function (text) {
          checked(_orvanta_add_pack, [name, text]);
        })
      ].concat(plan.natives.map(function (n) { return loadNative(name, base, n); })));
    }).then(function () {
      checked(_orvanta_finish_bundle, [name]);
    });
  };

  Module.orvantaRegisterBundleClasses = function (name, classIds) {
    checked(_orvanta_register_bundle_classes, [name, JSON.stringify(classIds)]);
  };

  Module.orvantaPrepare = function () {
    var logo = state.settings.splashScreen && state.settings.splashScreen.logo && state.settings.splashScreen.logo.base64;
    var image = logo ? decodeImage(dataUriBytes(logo), 'splash screen: logo') : Promise.resolve(null);
    return image.then(function (img) {
      if (img) checked(_orvanta_prepare, [img.width, img.height, img.pixels]);
      else checked(_orvanta_prepare, [0, 0, new Uint8Array(0)]);
    });
  };

  // Where a saved scene is kept in the browser, and the file name of its download.
  Module.orvantaSavedSceneKey = 'orvanta.savedScene';
  Module.orvantaSavedSceneFile = 'Scene_Orvanta.saved.scene';

  function report(line) {
    if (Module.orvantaReport) Module.orvantaReport(line);
    else console.error(line);
  }

  // The saved scene that the page's address asks for, handed to the engine (promise; never
  // rejects: without one the launch scene runs).
  function chooseScene() {
    var wanted = new URLSearchParams(location.search).get('scene');
    if (!wanted) return Promise.resolve();
    if (wanted === 'saved') {
      var text = null;
      try {
        text = localStorage.getItem(Module.orvantaSavedSceneKey);
      } catch (e) { /* storage refused: as if nothing was saved */ }
      if (text === null) report('?scene=saved: this browser holds no saved scene; the built-in scene is shown');
      else invoke(_orvanta_set_scene_text, [text, 'saved scene (this browser)']);
      return Promise.resolve();
    }
    if (wanted === 'shell') {
      var shell = window.__ORVANTA__;
      if (!shell) {
        report('?scene=shell: the page is not in the desktop shell; the built-in scene is shown');
        return Promise.resolve();
      }
      return shell.invoke('scene:start-scene', {}).then(function (scene) {
        if (scene && typeof scene.text === 'string') invoke(_orvanta_set_scene_text, [scene.text, scene.name || 'scene']);
      }, function (err) {
        report((err && err.message || String(err)) + '; the built-in scene is shown');
      });
    }
    report('?scene=' + wanted + ': expected saved or shell; the built-in scene is shown');
    return Promise.resolve();
  }

  Module.orvantaRun = function (launchScene) {
    return chooseScene().then(function () { return run(launchScene); });
  };

  // In the desktop shell a saved scene is written after the click, as the web view's download:
  // the shell's event "scene-saved" says what became of it, and the engine shows that.
  function hearSavedScenes() {
    var shell = window.__ORVANTA__;
    if (!shell || typeof shell.listen !== 'function') return;
    shell.listen('scene-saved', function (e) {
      var p = e.payload || {};
      var line = p.saved ? 'saved to ' + p.path : 'not saved: ' + (p.reason || 'the shell gave no reason');
      invoke(_orvanta_scene_kept, [line]);
    }).catch(function (err) {
      report('saved scenes: the shell\'s word on them cannot be heard: ' + (err && err.message || String(err)));
    });
  }

  function run(launchScene) {
    hearSavedScenes();
    return new Promise(function (resolve, reject) {
      checked(_orvanta_start, [launchScene || '']);
      if (new URLSearchParams(location.search).has('log-fps')) _orvanta_log_frame_rate(1);
      state.phase = 'splash';
      var started = false;
      function stop(err) {
        state.phase = 'failed';
        if (!started) reject(err);
        else if (Module.orvantaReport) Module.orvantaReport(err && err.message ? err.message : String(err));
        else console.error(err);
      }
      function frame(now) {
        if (startTimes.splashStart === null) startTimes.splashStart = now;
        else if (started && startTimes.nextFrame === null) startTimes.nextFrame = now;
        var phase;
        try {
          phase = _orvanta_frame(now);
        } catch (err) {
          stop(err);
          return;
        }
        if (phase === PHASE_FAILED) {
          stop(new Error(UTF8ToString(_orvanta_last_error())));
          return;
        }
        if (phase === PHASE_SCENE_STARTED) {
          startTimes.sceneBegan = now;
          startTimes.sceneFrame = performance.now();
          started = true;
          state.phase = 'running';
          resolve();
        }
        requestAnimationFrame(frame);
      }
      requestAnimationFrame(frame);
    });
  }

  // Benchmark hooks (make bench): milliseconds per scene load and per frame of the running scene,
  // and per iteration of each of the application's benchmarks named in `named` ({name: iterations});
  // negative: that benchmark could not run.
  Module.orvantaBench = function (loads, frames, named) {
    var out = { sceneLoadMs: _orvanta_bench_scene_load(loads), frameMs: _orvanta_bench_frames(frames) };
    Object.keys(named || {}).forEach(function (name) {
      out[name] = invoke(_orvanta_bench_application, [name, named[name]]);
    });
    return out;
  };

  // The running scene's per-frame cost breakdown over `frames` frames (make bench): an array of
  // {side, component, ms, method}, or {error}.
  Module.orvantaFrameBreakdown = function (frames) {
    return JSON.parse(UTF8ToString(_orvanta_frame_breakdown(frames)));
  };

  Module.orvantaStartTimes = function () {
    return { splashStart: startTimes.splashStart, sceneBegan: startTimes.sceneBegan, sceneFrame: startTimes.sceneFrame,
             nextFrame: startTimes.nextFrame, breakdown: JSON.parse(UTF8ToString(_orvanta_start_breakdown())) };
  };

  Module.orvantaState = function () {
    return { phase: state.phase, scene: UTF8ToString(_orvanta_scene_name()), frames: _orvanta_frame_count() };
  };
})();
