// The page around the engine: it copies the game (game/manifest.json lists its files) and the
// window fonts into the engine's in-memory file system, starts the engine at once, scales the
// canvas crisply to fit, and tells the player when sound needs a click or key press.
//
// Address options, for tests and tinkering:
//   ?mute                  play without sound
//   ?replay=ROUTE&frames=N&seed=S
//                          run headless along the input file ROUTE (an address beside the
//                          page) for N frames, then show the last frame in the canvas
'use strict';

(function () {
  const status = document.getElementById('status');
  const soundNote = document.getElementById('sound');
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const params = new URLSearchParams(location.search);

  function problem(text) {
    const box = document.getElementById('problem');
    box.textContent = text;
    box.style.display = 'block';
    stage.style.display = 'none';
    status.textContent = 'The game cannot run.';
    soundNote.style.display = 'none';
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    problem('This browser has no WebAssembly, which the game needs. ' +
            'Please open the page in a current browser with WebAssembly turned on.');
    return;
  }

  // The largest whole-number scale that fits (a fraction only when even 1 does not fit).
  function fit() {
    if (!canvas.width || !canvas.height) return;
    const w = stage.clientWidth, h = stage.clientHeight;
    let scale = Math.min(w / canvas.width, h / canvas.height);
    if (scale >= 1) scale = Math.floor(scale);
    canvas.style.width = Math.max(1, Math.floor(canvas.width * scale)) + 'px';
    canvas.style.height = Math.max(1, Math.floor(canvas.height * scale)) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  new MutationObserver(fit).observe(canvas, {attributes: true, attributeFilter: ['width', 'height']});

  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
    canvas.focus();
  });

  // Browsers start sound only after a gesture; SDL resumes it on the first one.
  const replay = params.get('replay');
  const mute = params.has('mute') || replay !== null;
  if (mute) soundNote.style.display = 'none';
  function gesture() {
    soundNote.style.display = 'none';
    window.removeEventListener('pointerdown', gesture, true);
    window.removeEventListener('keydown', gesture, true);
  }
  window.addEventListener('pointerdown', gesture, true);
  window.addEventListener('keydown', gesture, true);
  // A browser that lets this page play sound without a gesture needs no note.
  function soundAllowed() {
    const audio = window.tolvek && window.tolvek.SDL2 && window.tolvek.SDL2.audioContext;
    if (audio && audio.state === 'running') gesture();
    else if (soundNote.style.display !== 'none') setTimeout(soundAllowed, 250);
  }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }
  const encodePath = (p) => p.split('/').map(encodeURIComponent).join('/');

  function writeFile(FS, path, data) {
    const parts = path.split('/').filter((p) => p);
    let dir = '';
    for (const part of parts.slice(0, -1)) {
      dir += '/' + part;
      try { FS.mkdir(dir); } catch (e) { /* exists */ }
    }
    FS.writeFile('/' + parts.join('/'), data);
  }

  async function start() {
    const manifest = await (await fetch('game/manifest.json')).json();
    const files = await Promise.all(manifest.files.map(
      async (f) => [f, await fetchBytes('game/' + encodePath(f))]));
    const fonts = await Promise.all(manifest.fonts.map(
      async (f) => [f.path, await fetchBytes(encodePath(f.url))]));
    const route = replay !== null ? await fetchBytes(replay) : null;

    const args = ['--scale', '1'];
    if (mute) args.push('--mute');
    if (route) {
      args.push('--headless', '--frames', String(parseInt(params.get('frames') || '60', 10)),
                '--seed', String(parseInt(params.get('seed') || '0', 10)),
                '--input', '/route.txt', '--screenshot', '/replay.png');
    }
    args.push('/game');

    const Module = {
      canvas: canvas,
      arguments: args,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      preRun: [() => {
        const FS = Module.FS;
        for (const [path, data] of files) writeFile(FS, '/game/' + path, data);
        for (const [path, data] of fonts) writeFile(FS, path, data);
        if (route) writeFile(FS, '/route.txt', route);
      }],
      onRuntimeInitialized: () => {
        status.textContent = 'Playing.';
        window.tolvekReady = true;   // the engine's exports can be called from here on
        if (!mute) soundAllowed();
        canvas.focus();
        fit();
      },
      onExit: (code) => {
        if (route) return showReplay(Module.FS);
        status.textContent = code === 0 ? 'The game has ended.' : 'The game stopped (code ' + code + ').';
      },
      onAbort: (what) => problem('The game stopped with an error: ' + what),
    };
    window.tolvek = Module;
    await createTolvek(Module);
  }

  // Replays end with the last frame drawn into the canvas, pixel for pixel.
  async function showReplay(FS) {
    const png = FS.readFile('/replay.png');
    const picture = await createImageBitmap(new Blob([png], {type: 'image/png'}));
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.getContext('2d').drawImage(picture, 0, 0);
    fit();
    status.textContent = 'Replay done.';
    window.tolvekReplayDone = true;
  }

  const engine = document.createElement('script');
  engine.src = 'tolvek.js';
  engine.onload = () => start().catch((e) => problem('The game could not start: ' + e.message));
  engine.onerror = () => problem('The engine (tolvek.js) could not be loaded.');
  document.body.appendChild(engine);
})();
