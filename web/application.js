System.register([], function (_export, _context) {
  "use strict";

  var Application;

  return {
    setters: [],
    execute: function () {
      // The start-up object: keeps the engine module, hooks into its start-up and starts it.
      _export("Application", Application = class Application {
        constructor() {
          this.settingsPath = 'src/settings.json';
          this.showFPS = false;
        }

        init(engine) {
          this.engine = engine;
          engine.game.onPostBaseInitDelegate.add(this.onPostInitBase.bind(this));
          engine.game.onPostSubsystemInitDelegate.add(this.onPostSystemInit.bind(this));
        }

        // After the engine's base initialisation: the place for project-specific work.
        onPostInitBase() {}

        // After the engine's subsystems are initialised: the place for project-specific work.
        onPostSystemInit() {}

        start() {
          var engine = this.engine;
          return engine.game.init({
            debugMode: engine.DebugMode.ERROR,
            settingsPath: this.settingsPath,
            overrideSettings: {
              profiling: {
                showFPS: this.showFPS
              }
            }
          }).then(function () {
            return engine.game.run();
          });
        }
      });
    }
  };
});
