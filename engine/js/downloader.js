// The downloader of the engine module "cc": every file the engine fetches goes through it, with
// at most `limit` requests in flight (the settings' assets.downloadMaxConcurrency); the others
// wait in order. A request holds its place until its whole body has arrived. A response that is
// not ok rejects with "cannot load <url>: HTTP <status>"; nothing is retried.
System.register([], function (_export) {
  "use strict";

  function Downloader(limit, fetchImpl) {
    this.limit = Math.max(1, limit | 0);
    this.active = 0;
    this.queue = [];
    this._fetch = fetchImpl || function (url, init) { return fetch(url, init); };
  }

  // Runs `task` (a function returning a promise) once a place is free.
  Downloader.prototype.schedule = function (task) {
    var self = this;
    return new Promise(function (resolve, reject) {
      self.queue.push({ task: task, resolve: resolve, reject: reject });
      self._next();
    });
  };

  Downloader.prototype._next = function () {
    var self = this;
    while (self.active < self.limit && self.queue.length) {
      var job = self.queue.shift();
      self.active++;
      Promise.resolve().then(job.task).then(job.resolve, job.reject).then(function () {
        self.active--;
        self._next();
      });
    }
  };

  // The body of `url` as text ('text') or an ArrayBuffer ('arraybuffer').
  Downloader.prototype.fetch = function (url, kind) {
    var self = this;
    return self.schedule(function () {
      return self._fetch(url).then(function (res) {
        if (!res.ok) throw new Error('cannot load ' + url + ': HTTP ' + res.status);
        return kind === 'text' ? res.text() : res.arrayBuffer();
      }, function (err) {
        throw new Error('cannot load ' + url + ': ' + (err && err.message || err));
      });
    });
  };

  // A whole response, its body already read (for the module loader's fetch hook).
  Downloader.prototype.response = function (url, init) {
    var self = this;
    return self.schedule(function () {
      return self._fetch(url, init).then(function (res) {
        return res.arrayBuffer().then(function (body) {
          return new Response(body, { status: res.status, statusText: res.statusText, headers: res.headers });
        });
      });
    });
  };

  _export("Downloader", Downloader);

  return { setters: [], execute: function () {} };
});
