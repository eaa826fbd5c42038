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

// Sound on a phone: the browser lets a page start its audio only from a tap
// that has ended, a click or a key (a touchstart does not count yet). The
// mixer's audio context is resumed on each of those until it runs.
(function () {
  var gestures = ['touchend', 'pointerup', 'click', 'keydown'];
  function unlock() {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return; // not made yet: the next gesture tries again
    if (audio.state === 'running') {
      gestures.forEach(function (g) { window.removeEventListener(g, unlock, true); });
    } else if (document.visibilityState === 'visible') {
      audio.resume();
    }
  }
  gestures.forEach(function (g) { window.addEventListener(g, unlock, true); });
})();

// A hidden page is silent at once (the game gets no frames while hidden: it
// pauses a running match on its first frame back, when SDL tells it the page
// was hidden) and plays on when it shows again.
document.addEventListener('visibilitychange', function () {
  var audio = Module.SDL2 && Module.SDL2.audioContext;
  if (!audio) return;
  if (document.visibilityState === 'hidden') audio.suspend();
  else if (navigator.userActivation === undefined || navigator.userActivation.hasBeenActive) audio.resume();
});

// The phone's back gesture moves back in the page's history. An entry of the
// game's own on top takes it: going back from it reaches the game as its back
// key (closing panels, pausing, back to the menu), and the entry is put back.
(function () {
  function guard() {
    if (!(history.state && history.state.keoburst)) history.pushState({keoburst: 'back'}, '');
  }
  window.addEventListener('popstate', function () {
    if (Module._keoburst_back) Module._keoburst_back();
    guard();
  });
  Module.preRun.push(guard);
})();
