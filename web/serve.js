// A static file server for the web build, on 127.0.0.1 only.
//   node web/serve.js DIR [PORT]     (PORT 0 or none: a free port)
// Prints "serving http://127.0.0.1:PORT/keoburst.html" once it listens.
// Also used by the browser test (web/test/phone_test.js) through start().
// A file with a compressed copy beside it (NAME.br, NAME.gz, made by the web
// build) is sent as that copy when the browser takes its encoding.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', // needed for streaming compilation
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
// The compressed copies, best first: [suffix, Content-Encoding].
const encodings = [['.br', 'br'], ['.gz', 'gzip']];

/// The copy of `file` to send for a request that accepts `accepted`
/// (its Accept-Encoding): [path, encoding or null].
function chooseCopy(file, accepted) {
  const takes = new Set(String(accepted || '').split(',').map((e) => e.trim().split(';')[0]));
  for (const [suffix, encoding] of encodings) {
    if (takes.has(encoding) && fs.existsSync(file + suffix)) return [file + suffix, encoding];
  }
  return [file, null];
}

function start(dir, port) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (name === '/') name = '/keoburst.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    const [copy, encoding] = chooseCopy(file, req.headers['accept-encoding']);
    fs.stat(copy, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
        return;
      }
      // Revalidation is cheap: an unchanged file is a 304 without its body
      // (the service worker's copy of the build checks each file so).
      const tag = `"${stat.size.toString(36)}-${Math.round(stat.mtimeMs).toString(36)}${encoding ? '-' + encoding : ''}"`;
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'Vary': 'Accept-Encoding',
        'ETag': tag,
      };
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, headers).end();
        return;
      }
      if (encoding) headers['Content-Encoding'] = encoding;
      headers['Content-Length'] = stat.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(copy).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port || 0, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {start};

if (require.main === module) {
  const dir = process.argv[2];
  if (!dir || !fs.existsSync(path.join(dir, 'keoburst.html'))) {
    console.error('usage: node web/serve.js DIR [PORT]  (DIR holds keoburst.html: run make web first)');
    process.exit(2);
  }
  start(dir, Number(process.argv[3] || 0)).then((server) => {
    console.log(`serving http://127.0.0.1:${server.address().port}/keoburst.html (Ctrl-C stops)`);
  }, (err) => {
    console.error(`serve: ${err.message}`);
    process.exit(1);
  });
}
