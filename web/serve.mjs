// Serves the built page on 127.0.0.1 only, compressed when the browser takes gzip, and prints
// its address. `node web/serve.mjs SITE_DIR [PORT] [--log]` (PORT 0 picks a free one; --log
// prints a line per answer: method, path, status and the bytes of its body).
//
// Every file has an ETag (its size and time, and the encoding), and a request that names the
// one it holds is answered 304 without the body: the browser checks its copy (no-cache) and
// downloads only what changed, and the service worker's copy of a file the page just
// downloaded costs no second download.
// Only GET and HEAD (405 for the rest); only for a Host header naming this server
// (127.0.0.1 or localhost with its port) or none, so a page on another name that resolves here
// cannot read the site; only regular files whose real path is inside the site (a link out of
// it is not followed). Files are streamed, never read whole per request: a gzip copy is made
// once per version of each file (concurrent requests share the one being made), and files
// too large to keep packed are compressed as they are sent.
import { createServer } from 'node:http';
import { createReadStream, realpathSync } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import { pipeline } from 'node:stream/promises';
import { createGzip } from 'node:zlib';
import path from 'node:path';

const args = process.argv.slice(2).filter((a) => a !== '--log');
const logAnswers = process.argv.includes('--log');
const site = realpathSync(path.resolve(args[0] ?? 'build/web/site'));
const port = Number(args[1] ?? 8640);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};
const kMaxPacked = 64 << 20;  // larger files are compressed on the way out, not kept
const packed = new Map();     // real path -> { version, gz: Promise<Buffer> }

function pack(file, version) {
  const held = packed.get(file);
  if (held?.version === version) return held.gz;
  const gz = (async () => {
    const chunks = [];
    await pipeline(createReadStream(file), createGzip({ level: 6 }), async function* (source) {
      for await (const chunk of source) chunks.push(chunk);
    });
    return Buffer.concat(chunks);
  })();
  packed.set(file, { version, gz });
  gz.catch(() => packed.delete(file));
  return gz;
}

function allowedHost(host, ours) {
  if (host === undefined) return true;  // HTTP/1.0 clients send none
  return host === `127.0.0.1:${ours}` || host === `localhost:${ours}`;
}

// The request's path decoded, or null when it does not decode.
function requestPath(url) {
  try {
    return decodeURIComponent(new URL(url, 'http://x').pathname);
  } catch {
    return null;
  }
}

// The real path of a file inside the site, or null.
async function siteFile(name) {
  if (name.includes('\0')) return null;
  if (name.endsWith('/')) name += 'index.html';
  const joined = path.join(site, path.normalize(name));
  if (!joined.startsWith(site + path.sep)) return null;
  try {
    const real = await realpath(joined);
    if (!real.startsWith(site + path.sep)) return null;  // a link out of the site
    const info = await stat(real);
    return info.isFile() ? { real, info } : null;
  } catch {
    return null;
  }
}

function logAnswer(req, status, bytes) {
  if (logAnswers) console.log(`${req.method} ${req.url} ${status} ${bytes}`);
}

const server = createServer(async (req, res) => {
  res.on('error', () => {});
  if (!allowedHost(req.headers.host, server.address().port)) {
    res.writeHead(403).end();
    return;
  }
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const name = requestPath(req.url);
  if (name === null) {
    res.writeHead(400).end();
    return;
  }
  const found = await siteFile(name);
  if (!found) {
    res.writeHead(404).end();
    return;
  }
  const { real, info } = found;
  const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] ?? '');
  const version = `${info.size.toString(16)}-${Math.round(info.mtimeMs * 1000).toString(16)}`;
  const etag = `"${version}${gzip ? '-gz' : ''}"`;
  const headers = { 'Content-Type': types[path.extname(real)] ?? 'application/octet-stream',
                    'Cache-Control': 'no-cache', ETag: etag, Vary: 'Accept-Encoding' };
  const held = (req.headers['if-none-match'] ?? '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (held.includes(etag) || held.includes('*')) {
    res.writeHead(304, headers).end();
    logAnswer(req, 304, 0);
    return;
  }
  let sent = 0;
  const counted = async function* (source) {
    for await (const chunk of source) {
      sent += chunk.length;
      yield chunk;
    }
  };
  try {
    if (gzip && info.size <= kMaxPacked) {
      const body = await pack(real, version);  // a rebuilt file is packed again
      headers['Content-Encoding'] = 'gzip';
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      if (req.method !== 'HEAD') sent = body.length;
    } else if (gzip) {
      headers['Content-Encoding'] = 'gzip';
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else await pipeline(createReadStream(real), createGzip({ level: 6 }), counted, res);
    } else {
      headers['Content-Length'] = info.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else await pipeline(createReadStream(real), counted, res);
    }
    logAnswer(req, 200, sent);
  } catch {
    if (!res.headersSent) res.writeHead(404);
    res.destroy();
  }
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Playbox: http://127.0.0.1:${server.address().port}/`);
});
