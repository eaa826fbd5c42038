// A static file server for the web build, on 127.0.0.1 only.
//   node web/serve.js DIR [PORT]     (PORT 0 or none: a free port)
// Prints "serving http://127.0.0.1:PORT/keoburst.html" once it listens.
// Also used by the browser test (web/test/phone_test.js) through start().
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
};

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
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      res.end(body);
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
