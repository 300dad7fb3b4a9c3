// What the web tests share: where the builds are, a static server on 127.0.0.1, the engine in
// node, and the native engine for comparison.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = process.env.TOLVEK_BUILD || path.join(repo, 'build');
export const webDir = process.env.TOLVEK_WEB || path.join(repo, 'build-web');
export const route = path.join(repo, 'tests/engine/bundled/round-trip.txt');
export const chromium = process.env.TOLVEK_CHROMIUM || '/usr/bin/chromium';

// Why the tests cannot run here, or '' when they can: each test skips with this message.
export function missing({ browser = false } = {}) {
  if (!fs.existsSync(path.join(webDir, 'tolvek.wasm')))
    return `no web build at ${webDir}: run \`make web\` (it builds the SDL family for WebAssembly once per machine)`;
  if (!fs.existsSync(path.join(buildDir, 'tolvek')) || !fs.existsSync(path.join(buildDir, 'tolvek-tool')))
    return `no native build at ${buildDir}: run \`make build\``;
  if (browser && !fs.existsSync(chromium)) return `no chromium at ${chromium}: run \`make deps-web\``;
  return '';
}

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `tolvek-web-${name}-`));
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.png': 'image/png' };

// Serves ROOT (and the extra address -> file pairs) on 127.0.0.1; resolves to {url, close}.
export function serve(root, extra = {}) {
  const server = http.createServer((req, res) => {
    const address = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    let file = extra[address] || path.join(root, path.normalize(address === '/' ? '/index.html' : address));
    if (!extra[address] && !file.startsWith(root + path.sep)) file = '';
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => server.close(done)),
  })));
}

// The native engine headless; returns {status, stdout, stderr}.
export function runNative(args, cwd) {
  const r = spawnSync(path.join(buildDir, 'tolvek'), args, { cwd, encoding: 'utf8' });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// Copies a folder of real files into the engine's in-memory file system at `at`.
function copyIn(FS, from, at) {
  FS.mkdirTree(at);
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    const src = path.join(from, entry.name);
    if (entry.isDirectory()) copyIn(FS, src, `${at}/${entry.name}`);
    else if (entry.isFile()) FS.writeFile(`${at}/${entry.name}`, fs.readFileSync(src));
  }
}

// The web engine (build-web/tolvek.js) in node, with the game folder at /game, the window fonts
// where the engine opens them, and `files` ({memfs path: real path}) copied in. Resolves to
// {status, stdout, stderr, FS} when the engine exits.
export function runWasm(args, gameDir, files = {}) {
  const createTolvek = createRequire(import.meta.url)(path.join(webDir, 'tolvek.js'));
  const manifest = JSON.parse(fs.readFileSync(path.join(webDir, 'game/manifest.json'), 'utf8'));
  const out = [], err = [];
  return new Promise((resolve, reject) => {
    const Module = {
      arguments: args,
      // Node has fetch, which takes no file paths: hand the engine its code directly.
      wasmBinary: fs.readFileSync(path.join(webDir, 'tolvek.wasm')),
      print: (t) => out.push(t),
      printErr: (t) => err.push(t),
      preRun: [() => {
        copyIn(Module.FS, gameDir, '/game');
        for (const font of manifest.fonts) {
          Module.FS.mkdirTree(path.posix.dirname(font.path));
          Module.FS.writeFile(font.path, fs.readFileSync(path.join(webDir, font.url)));
        }
        for (const [at, from] of Object.entries(files)) Module.FS.writeFile(at, fs.readFileSync(from));
      }],
      // The engine ends with exit(); keep the test process alive and report the status.
      quit: (status, toThrow) => {
        resolve({ status, stdout: out.join('\n'), stderr: err.join('\n'), FS: Module.FS });
        throw toThrow;
      },
      onAbort: (what) => reject(new Error(`the engine aborted: ${what}\n${err.join('\n')}`)),
    };
    createTolvek(Module).catch(reject);
  });
}
