// The reader's imports from the page (index.html's Module.page). The key
// wait is asynchronous: the reader's stack is put aside (ASYNCIFY) until the
// page calls back with a key or the time out, so the browser goes on
// drawing and taking keys meanwhile.
mergeInto(LibraryManager.library, {
  // The emulator parses later: it gets a copy, not a view of memory the
  // reader will write again.
  qv_web_write: function (bytes, length) {
    Module.page.write(HEAPU8.slice(bytes, bytes + length));
  },
  // 1 when something came (keys, a redraw asked), 0 when the time ran out;
  // a time out below 0 waits for as long as it takes.
  qv_web_wait: function (timeoutMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.wait(timeoutMs, wakeUp);
    });
  },
  qv_web_take_input: function (buffer, capacity) {
    var bytes = Module.page.take(capacity);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
  },
  qv_web_take_redraw: function () {
    return Module.page.takeRedraw() ? 1 : 0;
  },
  qv_web_now: function () {
    return performance.now();
  },
  qv_web_download: function (name, bytes, length) {
    Module.page.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
  },
  qv_web_ended: function (status) {
    Module.page.ended(status);
  },
});
