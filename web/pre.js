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
  // The page asks for them early (Module.settingsRequest); a page of its own asks now.
  var request = Module.settingsRequest || fetch('settings.json', {cache: 'no-cache', credentials: 'same-origin'})
    .then(function (res) { return res.ok ? res.text() : null; })
    .catch(function (err) { console.warn('Keo Burst: settings.json could not be read: ' + err); return null; });
  request
    .then(function (text) {
      if (text !== null) {
        FS.writeFile('/settings.json', text);
        Module.arguments.push('--config', '/settings.json');
      }
    })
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
    if (Module.calledRun) {  // (the game's code is in)
      Module._keoburst_back();
      Module._keoburst_wake();
    }
    guard();
  });
  Module.preRun.push(guard);
})();

// A still page asks for no animation frames (src/app/frame_loop.h): input
// wakes it at once. These listeners run ahead of SDL's own (capture, on the
// window), so the step that reads the input comes with the next frame.
['pointerdown', 'pointermove', 'pointerup', 'touchstart', 'touchmove', 'touchend', 'mousedown', 'mousemove',
  'mouseup', 'wheel', 'keydown', 'keyup', 'resize', 'orientationchange'].forEach(function (type) {
  window.addEventListener(type, function () {
    if (Module.calledRun) Module._keoburst_wake();  // (once the game's code is in)
  }, {capture: true, passive: true});
});

// A phone held sideways shows the "turn your phone" card over the game
// (keoburst.html, the same media rule): the game takes it as a hidden page,
// from its first frame on.
(function () {
  var sideways = window.matchMedia('(orientation: landscape) and (max-height: 500px) and (pointer: coarse)');
  var told = false;
  function tell() {
    if (!told && !sideways.matches) { told = true; return; }  // upright from the start: nothing to say
    told = true;
    Module._keoburst_covered(sideways.matches ? 1 : 0);
    Module._keoburst_wake();
  }
  Module.gameStarted = tell;
  sideways.addEventListener('change', function () { if (Module.firstFrameMs) tell(); });
})();
