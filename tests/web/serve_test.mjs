// The local web server (web/serve.mjs) as a browser, and a page on another name, would reach
// it: only GET and HEAD, only for its own Host name, only real files inside the site, files
// streamed rather than read whole for each request, and a copy the browser holds checked by
// its ETag rather than downloaded again.
//
//   node serve_test.mjs
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync, mkdirSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { gunzipSync } from 'node:zlib';

const here = import.meta.dirname ?? path.dirname(new URL(import.meta.url).pathname);
const root = mkdtempSync(path.join(os.tmpdir(), 'playbox-serve-'));
const site = path.join(root, 'site');
mkdirSync(path.join(site, 'sub'), { recursive: true });
writeFileSync(path.join(site, 'index.html'), '<p>the page</p>');
writeFileSync(path.join(site, 'sub', 'a.js'), 'let a = 1;');
writeFileSync(path.join(root, 'secret.txt'), 'outside the site');
symlinkSync(path.join(root, 'secret.txt'), path.join(site, 'link.txt'));
symlinkSync(root, path.join(site, 'up'));
symlinkSync(path.join(site, 'index.html'), path.join(site, 'inside.html'));  // a link that stays in
const bigSize = 48 << 20;
writeFileSync(path.join(site, 'big.data'), Buffer.alloc(bigSize, 7));

const failures = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const check = (ok, what) => { if (!ok) failures.push(what); };

const server = spawn(process.execPath, [path.join(here, '../../web/serve.mjs'), site, '0', '--log'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
let log = '';
const port = await new Promise((resolve, reject) => {
  server.stdout.on('data', (d) => {
    log += d;
    const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
    if (m) resolve(Number(m[1]));
  });
  server.on('exit', (code) => reject(new Error(`the server ended with ${code}`)));
});

function get(pathname, { method = 'GET', host = `127.0.0.1:${port}`, gzip = false, read = true, held } = {}) {
  return new Promise((resolve, reject) => {
    const headers = { Host: host };
    if (gzip) headers['Accept-Encoding'] = 'gzip';
    if (held) headers['If-None-Match'] = held;
    const req = request({ host: '127.0.0.1', port, path: pathname, method, headers }, (res) => {
      const chunks = [];
      let size = 0;
      res.on('data', (c) => { size += c.length; if (read) chunks.push(c); });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, size,
                                    body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

// A raw HTTP/1.0 request with no Host header at all.
function rawGet(pathname) {
  return new Promise((resolve, reject) => {
    const s = connect(port, '127.0.0.1', () => s.write(`GET ${pathname} HTTP/1.0\r\n\r\n`));
    let text = '';
    s.on('data', (d) => { text += d; });
    s.on('end', () => resolve(text));
    s.on('error', reject);
  });
}

try {
  // What may be read, and what may not.
  const cases = [
    ['/', 200, '<p>the page</p>'],
    ['/sub/a.js', 200, 'let a = 1;'],
    ['/inside.html', 200, '<p>the page</p>'],
    ['/link.txt', 404, ''],
    ['/up/secret.txt', 404, ''],
    ['/../secret.txt', 404, ''],
    ['/%2e%2e/secret.txt', 404, ''],
    ['/sub', 404, ''],
    ['/missing.js', 404, ''],
    ['/%E0%A4%A', 400, ''],
  ];
  for (const [p, status, body] of cases) {
    const r = await get(p);
    check(r.status === status, `GET ${p}: ${r.status}, not ${status}`);
    check(r.body.toString() === body, `GET ${p}: the body '${r.body}'`);
  }
  const packed = await get('/sub/a.js', { gzip: true });
  check(packed.headers['content-encoding'] === 'gzip' &&
        gunzipSync(packed.body).toString() === 'let a = 1;', 'a gzip answer that unpacks');

  // A copy the browser holds is checked, not downloaded again, while the file is the same; each
  // encoding is a version of its own; a changed file is downloaded.
  const plain = await get('/sub/a.js');
  check(/^"[^"]+"$/.test(plain.headers.etag ?? ''), `GET /sub/a.js: the ETag '${plain.headers.etag}'`);
  check(packed.headers.etag && packed.headers.etag !== plain.headers.etag, 'the gzip answer has its own ETag');
  check(plain.headers.vary === 'Accept-Encoding', `GET /sub/a.js: Vary '${plain.headers.vary}'`);
  const checks = [
    ['the ETag held', { held: plain.headers.etag }, 304, 0],
    ['the gzip ETag held', { held: packed.headers.etag, gzip: true }, 304, 0],
    ['a list with the ETag', { held: `"other", ${plain.headers.etag}` }, 304, 0],
    ['the weak form of it', { held: `W/${plain.headers.etag}` }, 304, 0],
    ['any', { held: '*' }, 304, 0],
    ['another ETag', { held: '"other"' }, 200, 10],
    ['the identity ETag for gzip', { held: plain.headers.etag, gzip: true }, 200, packed.body.length],
  ];
  for (const [what, options, status, size] of checks) {
    const r = await get('/sub/a.js', options);
    check(r.status === status && r.size === size, `${what}: ${r.status} with ${r.size} bytes, not ${status} with ${size}`);
  }
  writeFileSync(path.join(site, 'sub', 'a.js'), 'let a = 22;');
  const changed = await get('/sub/a.js', { held: plain.headers.etag });
  check(changed.status === 200 && changed.body.toString() === 'let a = 22;', `a changed file: ${changed.status} '${changed.body}'`);
  check(changed.headers.etag !== plain.headers.etag, 'a changed file keeps its ETag');
  // The log: one line per answer, with the body's bytes (its lines may come a little after).
  const lines = [[200, 10], [304, 0], [200, 11], [200, packed.body.length]].map(([st, n]) => `GET /sub/a.js ${st} ${n}\n`);
  for (let waited = 0; !lines.every((l) => log.includes(l)) && waited < 10000; waited += 50) await sleep(50);
  check(lines.every((l) => log.includes(l)), `the log lacks some of ${JSON.stringify(lines)}:\n${log}`);

  for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS', 'PATCH']) {
    const r = await get('/', { method });
    check(r.status === 405, `${method} /: ${r.status}, not 405`);
    check(r.headers.allow === 'GET, HEAD', `${method} /: Allow '${r.headers.allow}'`);
  }
  const head = await get('/', { method: 'HEAD' });
  check(head.status === 200 && head.size === 0 && head.headers['content-length'] === '15',
        `HEAD /: ${head.status}, ${head.size} bytes, length ${head.headers['content-length']}`);

  for (const [host, status] of [[`localhost:${port}`, 200], [`127.0.0.1:${port}`, 200],
                                [`evil.example:${port}`, 403], ['evil.example', 403],
                                [`127.0.0.1:${port + 1}`, 403], ['localhost', 403]]) {
    const r = await get('/', { host });
    check(r.status === status, `Host ${host}: ${r.status}, not ${status}`);
  }
  check((await rawGet('/')).startsWith('HTTP/1.1 200'), 'a request with no Host header');

  // Many large downloads at once: streamed, the server's memory stays far below one copy per
  // request (the bound is generous; read whole, 24 copies would be over a gigabyte).
  const downloads = await Promise.all(Array.from({ length: 24 }, () => get('/big.data', { read: false })));
  check(downloads.every((r) => r.status === 200 && r.size === bigSize), 'every big download whole');
  const status = readFileSync(`/proc/${server.pid}/status`, 'utf8');
  const peakMb = Number(/VmHWM:\s+(\d+) kB/.exec(status)?.[1] ?? 0) / 1024;
  check(peakMb > 0 && peakMb < 400, `the server peaked at ${peakMb.toFixed(0)} MB for 24 downloads of 48 MB`);
} finally {
  server.kill();
  rmSync(root, { recursive: true, force: true });
}

if (failures.length) {
  console.log(failures.join('\n'));
  process.exit(1);
}
console.log('serve: every case passed');
