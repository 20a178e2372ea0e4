// The engine module "cc": the page's interface to the orvanta engine (WebAssembly).
//
// Exports `game` (init, run, the two start-up delegates, its state), `director` (the running
// scene), `DebugMode`, and `_registerBundleClasses`, which a bundle's script calls to make its
// component classes known. `game.init` reads the project settings, loads the WebAssembly engine
// (cocos-js/orvanta-engine.js, createOrvantaEngine, and its .wasm) and brings it up on GameCanvas,
// imports the script packages, loads bundle "internal", runs the post-subsystem hooks, loads the
// preloaded bundles ("main") and prepares the splash screen; `game.run` starts the frame loop
// and settles once the launch scene has started after the splash screen. Every failure rejects
// the promise that the page writes to the console, and is shown on the page as well ("orvanta
// could not start: <error>"), for a person who sees no console; nothing is retried. What the
// engine does without while it runs (a damaged image drawn white, a font replaced by the default
// face, an effect that does not compile) goes to the console as an error and onto the page too.
// The page's notice is one element over the game area, #OrvantaNotice in GameDiv, a line per
// distinct message. Every download goes through one Downloader (downloader.js), the module
// loader's fetches for bundle scripts and script packages included.
System.register(["./downloader.js"], function (_export, _context) {
  "use strict";

  var Downloader;

  var DebugMode = Object.freeze({
    NONE: 0,
    VERBOSE: 1,
    INFO: 2,
    WARN: 3,
    ERROR: 4,
    INFO_FOR_WEB_PAGE: 5,
    WARN_FOR_WEB_PAGE: 6,
    ERROR_FOR_WEB_PAGE: 7
  });

  // A list of callbacks, run one after the other in the order they were added (a callback may
  // return a promise).
  function Delegate() { this._callbacks = []; }
  Delegate.prototype.add = function (fn) { this._callbacks.push(fn); };
  Delegate.prototype.remove = function (fn) {
    this._callbacks = this._callbacks.filter(function (f) { return f !== fn; });
  };
  Delegate.prototype.dispatch = function () {
    var args = arguments;
    return this._callbacks.reduce(function (p, fn) {
      return p.then(function () { return fn.apply(null, args); });
    }, Promise.resolve());
  };

  function deepAssign(target, source) {
    Object.keys(source || {}).forEach(function (k) {
      var v = source[k];
      if (v && typeof v === 'object' && !Array.isArray(v)) {
        target[k] = deepAssign(target[k] && typeof target[k] === 'object' ? target[k] : {}, v);
      } else {
        target[k] = v;
      }
    });
    return target;
  }

  function messageOf(err) {
    return err && err.message ? err.message : String(err);
  }

  // Adds a line to the notice over the game area (made on first use). Text only: a message may
  // quote a file, and is never read as markup. Pointer input passes through to the canvas.
  function showNotice(text) {
    var box = document.getElementById('OrvantaNotice');
    if (!box) {
      box = document.createElement('div');
      box.id = 'OrvantaNotice';
      box.setAttribute('role', 'alert');
      Object.assign(box.style, {
        position: 'absolute', left: '0', right: '0', top: '0', zIndex: '1', margin: '12px', padding: '10px 14px',
        maxHeight: '40%', overflow: 'hidden', background: 'rgba(20, 20, 20, 0.88)', color: '#f4f4f4',
        font: '15px/1.45 sans-serif', textAlign: 'left', whiteSpace: 'pre-wrap', overflowWrap: 'anywhere',
        pointerEvents: 'none'
      });
      (document.getElementById('GameDiv') || document.body).appendChild(box);
    }
    for (var i = 0; i < box.childNodes.length; i++) if (box.childNodes[i].textContent === text) return;
    var line = document.createElement('div');
    line.textContent = text;
    box.appendChild(line);
  }

  // An error line of the engine: the console and the page.
  function report(text) {
    console.error(text);
    showNotice(text);
  }

  function startFailed(err) {
    showNotice('orvanta could not start: ' + messageOf(err));
  }

  // A script that the response must declare as JavaScript (the catalogue answers a missing file
  // with the entry page).
  function checkScript(res, url) {
    if (!res.ok) throw new Error('cannot load ' + url + ': HTTP ' + res.status);
    var type = res.headers.get('content-type') || '';
    if (!/^(text|application)\/(x-)?javascript(;|$)/.test(type)) {
      throw new Error('cannot load ' + url + ': not a script (' + (type || 'no content type') + ')');
    }
    return res;
  }

  // The WebAssembly engine's JavaScript (it defines createOrvantaEngine), fetched through the
  // downloader and run at the top level.
  function loadEngineScript(url) {
    return downloader.response(url).then(function (res) { return checkScript(res, url).text(); }).then(function (source) {
      (0, eval)(source + '\n//# sourceURL=' + url);
      if (typeof createOrvantaEngine !== 'function') throw new Error(url + ' does not define createOrvantaEngine');
    });
  }

  // Instantiates the engine; its WebAssembly is fetched once, through the downloader.
  function startEngine() {
    var wasmUrl = engineBase + 'orvanta-engine.wasm';
    return new Promise(function (resolve, reject) {
      /* global createOrvantaEngine */
      createOrvantaEngine({
        locateFile: function (path) { return engineBase + path; },
        print: function () {},
        printErr: function (text) { console.error(text); },
        orvantaReport: report,
        instantiateWasm: function (imports, receive) {
          downloader.fetch(wasmUrl, 'arraybuffer').then(function (bytes) {
            var magic = new Uint8Array(bytes, 0, Math.min(4, bytes.byteLength));
            if (magic.length < 4 || magic[0] !== 0 || magic[1] !== 0x61 || magic[2] !== 0x73 || magic[3] !== 0x6d) {
              throw new Error('not WebAssembly');
            }
            return WebAssembly.instantiate(bytes, imports);
          }).then(function (result) {
            receive(result.instance, result.module);
          }, function (err) {
            reject(new Error('engine: cannot start ' + wasmUrl + ': ' + (err && err.message || err)));
          });
          return {};
        }
      }).then(resolve, reject);
    });
  }

  var engineBase = new URL('./', _context.meta.url).href;  // .../cocos-js/
  var pageBase = new URL('../', engineBase).href;           // the page's folder
  var engine = null;
  var downloader = null;

  // Bundle scripts and script packages are fetched through the downloader (and evaluated by the
  // module loader), so that they count against its limit and a missing one fails cleanly.
  function routeModuleFetches() {
    var own = [pageBase + 'assets/', pageBase + 'src/chunks/'];
    var shouldFetch = System.shouldFetch;
    System.shouldFetch = function (url) {
      for (var i = 0; i < own.length; i++) if (url.indexOf(own[i]) === 0) return true;
      return shouldFetch.apply(this, arguments);
    };
    System.fetch = function (url, init) {
      return downloader.response(url, init).then(function (res) { return checkScript(res, url); });
    };
  }

  function importModule(url) {
    return System.import(url);
  }

  var game = {
    onPostBaseInitDelegate: new Delegate(),
    onPostSubsystemInitDelegate: new Delegate(),
    settings: null,
    debugMode: DebugMode.ERROR,
    // 'idle', 'initialising', 'ready', 'splash', 'running' or 'failed'.
    get state() {
      if (this._failed) return 'failed';
      if (engine && engine.orvantaState().phase !== 'idle') return engine.orvantaState().phase;
      return this._state;
    },
    // The WebAssembly engine module, once started (tools and tests).
    get _engine() { return engine; },
    // Frames the running scene has been through.
    get totalFrames() { return engine ? engine.orvantaState().frames : 0; },
    _state: 'idle',
    _failed: false,

    init: function (config) {
      var self = this;
      config = config || {};
      self._state = 'initialising';
      self.debugMode = config.debugMode === undefined ? DebugMode.ERROR : config.debugMode;
      downloader = new Downloader(15);
      var settingsUrl = new URL(config.settingsPath || 'src/settings.json', pageBase).href;
      return downloader.fetch(settingsUrl, 'text').then(function (text) {
        var settings;
        try {
          settings = JSON.parse(text);
        } catch (err) {
          throw new Error('settings ' + settingsUrl + ': not JSON (' + err.message + ')');
        }
        self.settings = deepAssign(settings, config.overrideSettings);
        downloader.limit = Math.max(1, (settings.assets && settings.assets.downloadMaxConcurrency) || 15);
        routeModuleFetches();
        return loadEngineScript(engineBase + 'orvanta-engine.js');
      }).then(function () {
        return startEngine();
      }).then(function (module) {
        return module.orvantaBoot(self.settings, pageBase, { fetch: downloader.fetch.bind(downloader), import: importModule })
          .then(function () { engine = module; });
      }).then(function () {
        return self.onPostBaseInitDelegate.dispatch();
      }).then(function () {
        var packages = (self.settings.scripting && self.settings.scripting.scriptPackages) || [];
        return Promise.all(packages.map(function (p) { return System.import(new URL(p, engineBase).href); }));
      }).then(function () {
        return loadBundle('internal');
      }).then(function () {
        return self.onPostSubsystemInitDelegate.dispatch();
      }).then(function () {
        var preload = (self.settings.assets.preloadBundles || []).map(function (b) { return b.bundle; });
        return preload.reduce(function (p, name) {
          return p.then(function () { return loadBundle(name); });
        }, Promise.resolve());
      }).then(function () {
        return engine.orvantaPrepare();
      }).then(function () {
        self._state = 'ready';
      }, function (err) {
        self._failed = true;
        startFailed(err);
        throw err;
      });
    },

    run: function () {
      var self = this;
      if (!engine || self._state !== 'ready') return Promise.reject(new Error('game.run() before game.init() finished'));
      return engine.orvantaRun(self.settings.launch && self.settings.launch.launchScene).catch(function (err) {
        self._failed = true;
        startFailed(err);
        throw err;
      });
    }
  };

  // A bundle's prerequisite modules (registered by the script packages) run before its script.
  function loadBundle(name) {
    var prerequisites = 'virtual:///prerequisite-imports/' + name;
    var first = System.registerRegistry && prerequisites in System.registerRegistry
      ? System.import(prerequisites) : Promise.resolve();
    return first.then(function () { return engine.orvantaLoadBundle(name); });
  }

  var director = {
    // {name} of the running scene, or null.
    getScene: function () {
      var name = engine ? engine.orvantaState().scene : '';
      return name ? { name: name } : null;
    }
  };

  // Called by a bundle's script: its component classes become known to the engine.
  function _registerBundleClasses(bundle, classIds) {
    if (!engine) throw new Error('bundle ' + bundle + ': its script ran before the engine started');
    engine.orvantaRegisterBundleClasses(bundle, classIds);
  }

  return {
    setters: [function (m) { Downloader = m.Downloader; }],
    execute: function () {
      _export({ game: game, director: director, DebugMode: DebugMode, _registerBundleClasses: _registerBundleClasses });
    }
  };
});
