// Stand-in for the page start-up module until the engine is built: it says so on the page.
System.register([], function (exports) {
  'use strict';
  return {
    execute: function () {
      var note = document.createElement('p');
      note.id = 'EngineNotBuilt';
      note.textContent = 'The engine is not built yet: this page is served from the embedded catalogue.';
      note.style.cssText = 'position:absolute;left:0;right:0;top:45%;font-size:20px;';
      document.body.appendChild(note);
    }
  };
});
