// The service worker: keeps this build of the game in the browser's cache so
// that after the first visit the game starts without the network. The build
// writes its files and a key made of their contents into this script, so a
// new build is a new worker: it fetches the new files beside the old ones and
// waits until a page whose game has all its files (keoburst.html, after its
// last package) asks it to take over: the next start is the new build's, and
// the running game keeps its own build to the end.
'use strict';
const build = '@KEOBURST_WEB_BUILD@';
const files = [@KEOBURST_WEB_FILES@];
const cacheName = 'keoburst-' + build;

self.addEventListener('install', (event) => {
  // A conditional fetch each: files the first visit just loaded come from the
  // browser's HTTP cache when the server says they are unchanged.
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)));
});

self.addEventListener('message', (event) => {
  if (event.data === 'keoburst-take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  // The previous builds' caches go once this build is in charge.
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('keoburst-') && n !== cacheName).map((n) => caches.delete(n)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return; // adverts, servers: the network
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (name === '') name = 'keoburst.html';
  if (name === 'settings.json') {
    // The site's settings: fresh when the network is there, the last copy otherwise.
    event.respondWith(caches.open(cacheName).then((cache) => fetch(request).then((response) => {
      if (response.ok) cache.put(request, response.clone());
      return response;
    }, () => cache.match(request).then((kept) => kept || Response.error()))));
    return;
  }
  if (name === null || !files.includes(name)) return;
  event.respondWith(caches.open(cacheName).then((cache) =>
    cache.match(name).then((kept) => kept || fetch(request))));
});
