// Runs before main(): mounts the progress folder on IndexedDB and fills it
// from there, so the game opens the progress it saved last time. Without
// IndexedDB (a private window may refuse it) the game runs on, unsaved.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/progress');
  FS.mount(IDBFS, {}, '/progress');
  addRunDependency('keoburst-progress');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Keo Burst: saved progress could not be read from the browser storage: ' + err);
    removeRunDependency('keoburst-progress');
  });
});

// Debug hook: the state dump of the running game (the same JSON as the
// `dump` script command writes), as text; "null" before the game runs.
Module.dumpState = function () {
  return UTF8ToString(Module._keoburst_dump_state());
};
