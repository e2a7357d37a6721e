// A static file server on 127.0.0.1 for the web edition: what the browser
// tests and the benchmark load the site from, and a way to read it locally:
//   node tests/web/serve.mjs build-web [port]
// It serves files under the folder and nothing else, GET and HEAD only,
// and keeps the list of what was asked (the tests check it).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

export function serve(root, port = 0) {
  const base = path.resolve(root);
  const asked = [];
  const server = http.createServer((request, response) => {
    asked.push({method: request.method, url: request.url});
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {allow: 'GET, HEAD'});
      response.end();
      return;
    }
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(base, name);
    if (!file.startsWith(base + path.sep)) {
      response.writeHead(403);
      response.end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404, {'content-type': 'text/plain'});
        response.end('not found\n');
        return;
      }
      response.writeHead(200, {
        'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
        'content-length': data.length,
        'cache-control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        asked,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || 'build-web';
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve.mjs: no ${path.join(root, 'index.html')}; build it with make web`);
    process.exit(2);
  }
  const site = await serve(root, Number(process.argv[3] || 8080));
  console.log(`Quorvalis Magazine at ${site.url} (Ctrl-C ends)`);
}
