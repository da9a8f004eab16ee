// The page's service worker: every file of one build is kept in a cache named by that build's
// version, so a second visit starts from the cache and the game plays with the network off.
// A new build is fetched into its own cache in the background and takes over only when no page
// of the old one is open (the next start), never in the middle of a game.
/* eslint-env serviceworker */
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'playbox-' + VERSION;

self.addEventListener('install', (event) => {
  // `cache: 'no-cache'` asks the server whether the HTTP cache's copy is current, so the files
  // stored are this version's, and those the page has just downloaded are not downloaded again.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('playbox-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // A link's arguments (?a=--scene&a=Chicken) open the same cached page.
  const navigation = request.mode === 'navigate';
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(navigation ? 'index.html' : request, { ignoreSearch: navigation });
    return hit || fetch(request);
  })());
});
