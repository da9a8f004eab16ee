// Serves the built page on 127.0.0.1 only, compressed when the browser takes gzip, and prints
// its address. `node web/serve.mjs SITE_DIR [PORT]` (PORT 0 picks a free one).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import path from 'node:path';

const site = path.resolve(process.argv[2] ?? 'build/web/site');
const port = Number(process.argv[3] ?? 8640);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};
const packed = new Map();  // path -> gzip body, made once per version of the file

const server = createServer(async (req, res) => {
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(site, path.normalize(name));
  // Nothing outside the site folder is ever read.
  if (!file.startsWith(site + path.sep) || (req.method !== 'GET' && req.method !== 'HEAD')) {
    res.writeHead(404).end();
    return;
  }
  let body, info;
  try {
    info = await stat(file);
    body = await readFile(file);
  } catch {
    res.writeHead(404).end();
    return;
  }
  const headers = { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
                    'Cache-Control': 'no-cache' };
  if (/\bgzip\b/.test(req.headers['accept-encoding'] ?? '')) {
    const version = `${info.size}:${info.mtimeMs}`;  // a rebuilt file is packed again
    if (packed.get(file)?.version !== version) {
      packed.set(file, { version, gz: gzipSync(body, { level: 6 }) });
    }
    body = packed.get(file).gz;
    headers['Content-Encoding'] = 'gzip';
  }
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Playbox: http://127.0.0.1:${server.address().port}/`);
});
