// Runs before main(): mounts the progress folder on IndexedDB and fills it
// from there, so the game opens the progress it saved last time. Without
// IndexedDB (a private window may refuse it) the game runs on, unsaved.
Module.preRun = Module.preRun || [];
// The same array the runtime hands to main() as its command line.
Module.arguments = Module.arguments || [];
Module.preRun.push(function () {
  FS.mkdir('/progress');
  FS.mount(IDBFS, {}, '/progress');
  addRunDependency('keoburst-progress');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Keo Burst: saved progress could not be read from the browser storage: ' + err);
    removeRunDependency('keoburst-progress');
  });
});

// The site's settings: a settings.json beside the page (the same file the
// desktop game takes with --config: advert units, leaderboard, video channel),
// read from the page's own server only. Without one the defaults hold.
Module.preRun.push(function () {
  addRunDependency('keoburst-settings');
  fetch('settings.json', {cache: 'no-cache', credentials: 'same-origin'})
    .then(function (res) { return res.ok ? res.text() : null; })
    .then(function (text) {
      if (text !== null) {
        FS.writeFile('/settings.json', text);
        Module.arguments.push('--config', '/settings.json');
      }
    }, function (err) { console.warn('Keo Burst: settings.json could not be read: ' + err); })
    .then(function () { removeRunDependency('keoburst-settings'); });
});

// Debug hook: the state dump of the running game (the same JSON as the
// `dump` script command writes), as text; "null" before the game runs.
Module.dumpState = function () {
  return UTF8ToString(Module._keoburst_dump_state());
};
