System.register("chunks:///_virtual/env", [], function (_export) {
  "use strict";

  return {
    execute: function () {
      _export("DEBUG", false);
      _export("EDITOR_NOT_IN_PREVIEW", false);
    }
  };
});

(function (r) {
  r('virtual:///prerequisite-imports/main', 'chunks:///_virtual/env');
})(function (mid, cid) {
  System.register(mid, [cid], function (_export) {
    return {
      setters: [function (_m) {
        _export(_m);
      }],
      execute: function () {}
    };
  });
});
